#ifndef TALLYVOLT_METER_H
#define TALLYVOLT_METER_H

#include <ctime>
#include <list>

#include "clocks.h"
#include "protocol.h"
#include "reading.h"

class ComPort;

// One meter of a run as everything above the protocols sees it: its port,
// its kind, its newest reading and when that came. Nothing is ever sent to
// a meter.
class Meter {
public:
    // Of the table's first kind until the probe says otherwise.
    Meter();
    explicit Meter(const MeterKind& kind);

    // The port must stay alive and open while the meter is used; the meter
    // does not own it.
    void connect(ComPort& comport) { pComport = &comport; }
    ComPort* comport() const { return pComport; }
    const MeterKind& kind() const { return meterKind; }

    // The newest reading, stamped with the wall clock's second. A meter
    // that sends is silent no more.
    void setReading(const Reading& reading);
    // The meter's silence has been told: its reading is old, and lines
    // leave its value, unit, kind of current and annunciators out.
    void setSilent() { bSilent = true; }
    bool silent() const { return bSilent; }
    // A whole frame of the meter's kind as if it had just come: false, and
    // nothing changed, when the kind's protocol does not take it.
    bool setFrame(const unsigned char* frame);
    const Reading& reading() const { return newest; }

    double value() const { return newest.dValue; }
    const char* unit() const { return newest.sUnit; }
    const char* current() const { return newest.sCurrent; }
    const char* info() const { return newest.sInfo; }
    const char* kindText() const { return meterKind.shown(); }
    // On the steady clock, in milliseconds: the elapsed time #e counts
    // from it.
    void setStarttime(Millis t) { tStart = t; }
    Millis starttime() const { return tStart; }
    time_t measuretime() const { return tMeasure; }
    int ascendingNumber() { return ++iNumber; }
    // The running number the next line will show, without taking it.
    int nextNumber() const { return iNumber + 1; }
    void setAscendingNumber(int n) { iNumber = n; }
    // 0 while no port is connected.
    int getPort() const;

private:
    ComPort* pComport = nullptr;
    MeterKind meterKind;
    Reading newest;
    // A defined start before logging begins, so that an elapsed time
    // shown earlier (in a log file's name) stays small.
    Millis tStart;
    time_t tMeasure = 0;
    int iNumber = 0;
    bool bSilent = false;
};

using MeterList = std::list<Meter*>;
using MeterIter = MeterList::const_iterator;

#endif
