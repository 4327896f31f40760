#ifndef METERLOAD_SETTINGS_H
#define METERLOAD_SETTINGS_H

#include <map>
#include <string>
#include <vector>

// A stretch of the measured time: from this many seconds after the first
// data line, for so long. Not asked for while dAfter < 0.
struct Pause {
    double dAfter = -1;
    double dFor = 0;
    bool asked() const { return dAfter >= 0; }
};

struct Settings {
    int nMeters = 1;
    std::string sKind = "dt9062";  // dt9062sim's kind of meter, for every meter
    std::string sRate = "max";
    std::map<int, std::string> meterRates;  // meter -> its own rate
    double dSeconds = 60;
    bool bFloor = false;
    bool bFloorCat = false;  // the floor is cat, one per twin meter
    bool bLog = false;
    std::vector<std::string> faults;  // dt9062sim --fault
    // How the meters' bytes reach the reader: dt9062sim --chunk, --burst,
    // --jitter, for every meter and the floor's twins; empty: not given.
    std::string sChunk;
    std::string sBurst;
    std::string sJitter;
    double dHangUpAfter = -1;         // seconds after the first line
    int nHangUp = 0;                  // how many meters (the first ones) are unplugged
    double dSilentAfter = -1;         // seconds after the simulators' start
    int nSilent = 0;                  // how many meters (the last ones) fall silent
    Pause stopReading;                // tallyvolt's standard output not read
    Pause stopProgram;                // tallyvolt stopped (SIGSTOP, SIGCONT)
    bool bRequireNoneMissed = false;
    bool bRequireFlatMemory = false;
    double dExpectEndMin = -1;  // the run must end by itself this long after the hang-up
    double dExpectEndMax = -1;
    std::vector<std::string> tallyvoltArgs;
    std::string sTallyvolt = TALLYVOLT_BIN;

    // The rate of meter m (1 to nMeters).
    const std::string& rateOf(int iMeter) const;
    // Seconds of one frame on the kind's line.
    double frameSeconds() const;
    bool unplugged(int iMeter) const { return iMeter <= nHangUp; }
    bool fallsSilent(int iMeter) const { return iMeter > nMeters - nSilent; }
};

// The command line; ends meterload on a mistake, or after --help.
Settings parseSettings(int argc, char** argv);

#endif
