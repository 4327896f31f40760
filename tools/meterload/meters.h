#ifndef METERLOAD_METERS_H
#define METERLOAD_METERS_H

#include <map>
#include <string>
#include <vector>

#include "process.h"
#include "settings.h"

struct SentFrame {
    double tSent;  // its last byte written, monotonic clock
    bool bOk;
    bool bLate;  // intact, but the simulator was held up while sending it
};

// Port -> its frames, frame k at index k - 1.
using SentRecord = std::map<int, std::vector<SentFrame>>;

// The simulated meters on ports 1 to N, counting their frames: one
// simulator for each run of meters that are played alike (a rate of their
// own, unplugged, falling silent), all linked into one port folder.
class MeterSimulators {
public:
    // The meters tallyvolt reads, each simulator noting what it sent in a
    // file in sWorkDir. Waits until every one is ready.
    MeterSimulators(const Settings& s, const std::string& sPortDir, const std::string& sWorkDir);
    // Their twins for the floor: the same rates and silence, no faults, no
    // record.
    MeterSimulators(const Settings& s, const std::string& sPortDir);

    // Ends the simulators of the unplugged meters, and with them their
    // terminals: tallyvolt sees a hang-up, as when a cable is pulled.
    void unplug();
    // Ends them all.
    void stop();
    // What they sent, read from their records.
    SentRecord sent() const;

private:
    struct Group {
        int iFirst;
        int iLast;
        bool bUnplugged;
        std::string sSentFile;
        Child sim;
    };

    void start(const Settings& s, const std::string& sPortDir, const std::string& sWorkDir,
               bool bTwin);

    std::vector<Group> groups;
};

#endif
