#ifndef TALLYVOLT_READPLAN_H
#define TALLYVOLT_READPLAN_H

#include <cstddef>
#include <vector>

#include "framepace.h"

// The schedule of a reader that serves many ports in one thread: when to
// read which port, which ports to wait on and how, and how long its next
// wait may last. Each port's own pace decides what it needs (FramePace);
// the plan puts the reads on a grid and gathers the wake-ups, so that
// what the reader costs depends on how many frames come, not on how many
// pieces they come in, nor on how many ports there are to wait on.
//
// Two sets of ports are waited on. A port whose bytes are to be seen as
// they come (its pace is being learnt, or checked) wakes the reader at
// once. The others that are waited on (their frames come whole, or late)
// wake it at most once a step of the grid: once they have, their bytes
// are looked for at the next step, and at each step after it while the
// look finds any. Many ports busy on the line thus cost one wake-up a
// step, a single port one a frame.
//
// Knows no port and no clock: the reader says what each read found and
// when, and carries out the waits the plan asks for.
class ReadPlan {
public:
    // The step of the grid. A wake-up costs as much as some twenty reads
    // of a port, so with 254 meters at the line's limit the step is what
    // keeps the reader's cost down: 1 ms took twice the CPU of 3 ms, which
    // added about a millisecond to a line's delay.
    static constexpr Micros GATHER_US = 2500;

    enum Watch : char {
        AT_MOMENT,  // read at its moment, not waited on
        SEE,        // waited on; its bytes wake the reader at once
        GATHER,     // waited on; its bytes wake the reader once a step at most
        OFF,        // not read: no port
    };

    // A channel, waited on to see its first bytes.
    void add(const FramePace& pace) { channels.push_back(Channel{pace, SEE, 0}); }
    std::size_t size() const { return channels.size(); }

    // A read of channel i at tNow found iNew bytes, iCompleted whole frames
    // among them, and iCollected bytes of a frame begun after them.
    void afterRead(std::size_t i, Micros tNow, FramePace::Look look, int iNew, int iCompleted,
                   int iCollected);
    // Its stream was broken off: learnt anew from its next bytes.
    void restart(std::size_t i);
    // Its port has gone: not read until restarted.
    void leaveOut(std::size_t i) { setWatch(channels[i], OFF); }
    Watch watch(std::size_t i) const { return channels[i].watch; }
    // Whether its frames come whole, so that it is waited on as long as
    // they do.
    bool comesWhole(std::size_t i) const { return channels[i].pace.comesWhole(); }
    // How it comes about that channel i is read now: a read at its moment,
    // bytes that woke the reader, or bytes a look found.
    FramePace::Look lookOf(std::size_t i, bool bWoke) const;

    // The channels whose moment has come by tNow.
    void due(Micros tNow, std::vector<std::size_t>& channelsDue) const;

    // Whether the ports to GATHER may wake the reader now, and whether it
    // is to look at them now.
    bool gatherAwake() const { return bGatherAwake; }
    bool lookDue(Micros tNow) const { return tNextLook != 0 && tNextLook <= tNow; }
    // Their bytes woke the reader (bWoke), or it looked at them; bFound:
    // some of them had bytes.
    void gathered(Micros tNow, bool bWoke, bool bFound);

    // Until when the next wait may last at the latest: the first step of
    // the grid at or after the earliest read or look to come, or tLimit.
    Micros deadline(Micros tLimit) const;
    static Micros onGrid(Micros t) { return (t + GATHER_US - 1) / GATHER_US * GATHER_US; }

private:
    struct Channel {
        FramePace pace;
        Watch watch;
        Micros tRead;  // for AT_MOMENT
    };

    void setWatch(Channel& channel, Watch watch);

    std::vector<Channel> channels;
    // Read at their moment: with none, as where all frames come whole, a
    // wake-up need not look through every port for one that is due.
    std::size_t nAtMoment = 0;
    bool bGatherAwake = true;
    Micros tLastGatherWake = -GATHER_US;
    Micros tNextLook = 0;  // 0: none
};

#endif
