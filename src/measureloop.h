#ifndef TALLYVOLT_MEASURELOOP_H
#define TALLYVOLT_MEASURELOOP_H

#include <ctime>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "clocks.h"
#include "dt9062.h"
#include "linetemplate.h"
#include "logfile.h"
#include "runsettings.h"

// What the loop asks of the world; tests replace them to run without
// meters, keyboard or waiting.
struct LoopHooks {
    LoopHooks();
    // The wall clock: what #t and #d read in data lines.
    ClockFn now;
    // The clock of the passes, of the interval and the time-out, and of #e.
    ClockFn steady;
    // Polled at the start of every pass: a waiting key or a stop signal.
    std::function<bool()> stopRequested;
    // True once after the process was stopped and has gone on (Ctrl+Z, fg).
    std::function<bool()> resumed;
    // One capture of a meter.
    std::function<bool(Dt9062&)> measure;
    // Drops what a meter's port received and did not hand out yet.
    std::function<void(Dt9062&)> discard;
    // Opens a meter's port anew when its line has gone; called at most
    // once a second for a meter that delivers nothing.
    std::function<void(Dt9062&)> reconnect;
};

// The working phase of a run. Construction is the set-up (start time of
// every meter, no previous values); run() captures and writes data lines
// until a stop is requested. run() raises ERR_TIMEOUT when no meter
// delivered for more than 5 seconds, and the template's AppTextError at the
// first due line it cannot expand.
//
// A meter that has sent nothing for 5 seconds keeps its place in the lines
// with its last reading, as the columns of the log must stay; the error
// stream says so, and says it again when the meter sends once more.
class MeasureLoop {
public:
    static constexpr time_t TIMEOUT = 5;
    static constexpr double NO_VALUE = -10000.0;  // the display cannot show it

    MeasureLoop(const RunSettings& settings, Dt9062List& dt9062list, LogFile& logfile,
                LoopHooks hooks = LoopHooks());

    void run();

private:
    // What a meter showed when it last made a line due: in change-only mode
    // a new range or AC/DC is a change as much as a new number.
    struct Reading {
        double dValue = NO_VALUE;
        std::string sUnit;
        std::string sCurrent;
        bool operator==(const Reading& other) const;
    };
    struct MeterState {
        Reading oldValue;
        time_t tLastFrame;      // steady clock
        time_t tLastReconnect;  // steady clock
        bool bSilent = false;   // its silence has been reported
    };

    bool pass();
    void resume();
    void noteSilence(Dt9062& meter, MeterState& state);
    void say(const std::string& sText);
    void writeLine(const char* pText);

    const RunSettings& settings;
    Dt9062List& dt9062list;
    LogFile& logfile;
    LoopHooks hooks;
    time_t tTime;
    time_t tNextMeasuretime;
    time_t tTimeout;
    std::vector<MeterState> meterStates;
    bool bLineDrawn = false;  // single-line mode: the cursor stands behind a line
};

#endif
