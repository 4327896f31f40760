#ifndef METERLOAD_OBSERVATION_H
#define METERLOAD_OBSERVATION_H

#include <string>
#include <utility>
#include <vector>

#include "taskaccount.h"

// A line of tallyvolt's standard output and when meterload read it.
struct Line {
    double tRead;
    std::string sText;
};

// What meterload saw of a run, on the monotonic clock; -1: did not happen.
struct Observation {
    std::vector<Line> lines;
    std::string sErr;  // tallyvolt's error stream
    double t0 = -1;    // the first data line read
    double tStop = -1;  // meterload ended the measured time
    bool bEnded = false;  // tallyvolt ended by itself, at tEnded
    double tEnded = -1;
    int iStatus = 0;

    // tallyvolt, all threads, at the first data line, the hang-up and the end.
    TaskTotals atStart, atHangUp, atEnd;
    TaskTotals floorAtStart, floorAtEnd;
    std::vector<Samples> threadWaits;  // each thread's CPU wait so far
    long iPeakKb = -1;
    std::vector<std::pair<double, long>> rss;  // (seconds from t0, kB)

    double tHangUp = -1;
    double tProgramStopped = -1;    // SIGSTOP sent
    double tProgramContinued = -1;  // SIGCONT sent
    double tReadingStopped = -1;
    double tReadingResumed = -1;
    double tConsoleFull = -1;  // the output pipe found full while not read

    double tEnd() const { return bEnded ? tEnded : tStop; }
    double span() const { return tEnd() - t0; }
};

#endif
