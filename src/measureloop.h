#ifndef TALLYVOLT_MEASURELOOP_H
#define TALLYVOLT_MEASURELOOP_H

#include <ctime>
#include <functional>
#include <ostream>
#include <sstream>
#include <vector>

#include "dt9062.h"
#include "linetemplate.h"
#include "runsettings.h"

// What the loop asks of the world; tests replace them to run without
// meters, keyboard or waiting.
struct LoopHooks {
    LoopHooks();
    // The clock of the passes; also what #e, #t and #d read in data lines.
    ClockFn now;
    // Polled at the start of every pass: a waiting key or a stop signal.
    std::function<bool()> stopRequested;
    // One capture of a meter.
    std::function<bool(Dt9062&)> measure;
};

// Writes one line of the log file with its line end and makes sure it
// reached the file: a failed write raises ERR_LOGFILE_WRITE, so nothing is
// lost unnoticed.
void writeLogLine(std::ostream& logfile, const char* pText);

// The working phase of a run. Construction is the set-up (start time of
// every meter, no previous values); run() captures and writes data lines
// until a stop is requested. run() raises ERR_TIMEOUT when no meter
// delivered for more than 5 seconds, and the template's AppTextError at the
// first due line it cannot expand.
class MeasureLoop {
public:
    static constexpr time_t TIMEOUT = 5;
    static constexpr double NO_VALUE = -10000.0;  // the display cannot show it

    MeasureLoop(const RunSettings& settings, Dt9062List& dt9062list, std::ostream& logfile,
                LoopHooks hooks = LoopHooks());

    void run();

private:
    bool pass();
    void writeLine(const char* pText);
    bool logFileStillThere() const;

    const RunSettings& settings;
    Dt9062List& dt9062list;
    std::ostream& logfile;
    LoopHooks hooks;
    time_t tTime;
    time_t tNextMeasuretime;
    time_t tTimeout;
    std::vector<double> oldValues;
    std::stringstream strLine;
    // The log file as it was found at set-up (device and file number): a
    // file deleted, or whose folder was removed, takes every write without
    // complaint, and the lines would be lost unnoticed.
    bool bLogWatched = false;
    unsigned long long iLogDevice = 0;
    unsigned long long iLogFile = 0;
};

#endif
