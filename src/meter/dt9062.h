#ifndef TALLYVOLT_DT9062_H
#define TALLYVOLT_DT9062_H

#include <ctime>
#include <list>

#include "clocks.h"
#include "framesync.h"

class ComPort;

// One DT9062 multimeter on one serial port. The meter sends its display on
// its own as 14-byte frames; byte n carries n in its high nibble and four
// display bits in its low nibble. Nothing is ever sent to the meter.
class Dt9062 {
public:
    static constexpr int FRAME_SIZE = FrameSync::FRAME_SIZE;
    // A line that chatters without pause and without a frame start would hold
    // measure() forever; after this many dropped bytes it gives up.
    static constexpr int MAX_DROPPED = FrameSync::MAX_DROPPED;

    Dt9062();

    // The port must stay alive and open while the meter is used; the meter
    // does not own it.
    void connect(ComPort& comport);
    ComPort* comport() const { return pComport; }

    // Captures a complete frame and decodes it: the newest one, when more
    // than one has arrived since the last call. Returns true when a whole
    // frame arrived; false when no port is connected, the line stayed silent
    // for one read time-out (60 ms) while searching or collecting, a byte
    // came out of place, or MAX_DROPPED bytes passed without a frame start.
    // A false result leaves value, unit, current, info and measuretime as
    // the last complete frame set them.
    bool measure();

    // Takes a whole frame as if it had just been captured: checks the
    // position nibble of every byte, stamps the capture time and decodes.
    // False (and nothing changed but the frame buffer) when a byte is out of
    // place.
    bool setFrame(const unsigned char* frame);

    double value() const { return dValue; }
    const char* unit() const { return sUnit; }
    const char* current() const { return sCurrent; }
    const char* info() const { return sInfo; }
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
    // One frame from the port into buffer, searching for its start first.
    bool capture();
    // Where the newest whole frame among the bytes the port has queued ends,
    // counted in those bytes; 0 for none.
    int endOfNewestQueuedFrame() const;
    static int ziffer(unsigned char byte1, unsigned char byte2);
    void decode();
    void setValue();
    void setUnit();
    void setCurrent();
    void setInfo();

    ComPort* pComport;
    char buffer[FRAME_SIZE];
    double dValue;
    char sUnit[8];
    char sCurrent[4];
    char sInfo[40];
    Millis tStart;
    time_t tMeasure;
    int iNumber;
    // Keeps a frame start that broke off the attempt before it for the next
    // call.
    FrameSync sync;
};

using Dt9062List = std::list<Dt9062*>;
using Dt9062Iter = Dt9062List::const_iterator;

#endif
