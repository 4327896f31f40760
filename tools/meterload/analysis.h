#ifndef METERLOAD_ANALYSIS_H
#define METERLOAD_ANALYSIS_H

#include <string>
#include <vector>

#include "meters.h"
#include "observation.h"
#include "settings.h"

// Frames of the measured time, counted as missed only when tallyvolt could
// have read them.
struct FrameCount {
    long nSent = 0;
    long nLogged = 0;
    long nMissed = 0;
};

// Frames set apart from the count, and how many of them were logged all
// the same.
struct Apart {
    long n = 0;
    long nLogged = 0;
};

struct Analysis {
    int nDataLines = 0;   // on the console
    int nLogLines = -1;   // in the log file, if there is one
    long nDroppedSaid = 0;  // console lines tallyvolt said it dropped
    long nSpoiltLogged = 0;
    FrameCount frames;
    std::vector<FrameCount> perMeter;
    long nFramesInWindow = 0;  // every frame sent in the measured time
    Apart heldUp;         // tallyvolt waited over a second for a CPU around them
    Apart atPull;         // on their way when their cable was pulled
    Apart whileStopped;   // sent while tallyvolt was stopped
    Apart late;           // the simulator was held up sending them (counted)
    std::vector<double> delays;  // ms, from the console lines
    // The meters still sending after the others fell silent.
    double tSilence = -1;
    FrameCount afterSilence;
    // After SIGCONT.
    int nLinesAfterResume = 0;
    int nStaleLines = 0;
    int nWrittenBeforeStop = 0;
};

// sLog: the log file's text ("" without one). Names the first frames
// missed and the first stale lines on stderr.
Analysis analyse(const Settings& s, const Observation& seen, const SentRecord& sent,
                 const std::string& sLog);

#endif
