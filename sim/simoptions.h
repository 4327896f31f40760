#ifndef TALLYVOLT_SIMOPTIONS_H
#define TALLYVOLT_SIMOPTIONS_H

#include "handover.h"
#include "simscript.h"

#include <string>
#include <vector>

struct SimFault {
    enum Kind { GARBAGE, DROP, REPEAT, CUT, FOREIGN, STARTS, KINDS };
    Kind kind;
    long iEvery;  // spoils frames number iEvery, 2 * iEvery, ...
};

struct SimMeter {
    int iPort = 0;
    std::string sDevice;  // empty: a new pseudo-terminal
    SimScript script;     // knows the kind of meter too
};

struct SimOptions {
    std::vector<SimMeter> meters;
    std::string sLinkDir;
    double dPeriod = 0.4;      // seconds from one frame start to the next
    bool bRateMax = false;     // frames back to back, at each kind's line speed
    double dDuration = 0;      // 0: until a signal
    double dSilentAfter = -1;  // below 0: never
    std::vector<SimFault> faults;
    // Meter k of n starts k/n of a period after the first, so that a reader
    // of many meters never finds them all in step.
    bool bSpread = false;
    // Where each frame is noted once its last byte is written: port, frame
    // number, monotonic seconds, and whether it was spoilt.
    std::string sSentLog;
    // How the bytes reach the reader: as the line carries them, in pieces,
    // whole frames or several at once, and how late.
    HandoverOptions handover;
    bool bHelp = false;

    // Seconds from one frame start to the next for a meter of the kind.
    double periodOf(const FrameKind& kind) const
    {
        return bRateMax ? FRAME_BYTES * kind.byteSeconds() : dPeriod;
    }
    static constexpr int FRAME_BYTES = 14;
};

// False with a message in error for a command line that makes no sense.
bool parseSimOptions(int argc, char** argv, SimOptions& options, std::string& error);
const char* simUsage();

#endif
