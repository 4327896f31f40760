#ifndef TALLYVOLT_PORTREADER_H
#define TALLYVOLT_PORTREADER_H

#include <memory>
#include <vector>

#include "clocks.h"
#include "comport.h"
#include "frameboard.h"
#include "protocol.h"

// A port to read and the kinds of meter that may send on it, all on the
// line the port is set to: one for a run, those of a line while a port is
// probed. Its place in the list is its channel on the board.
struct PortToRead {
    ComPort* pPort;  // null: a channel without a port, never posted
    std::vector<MeterKind> kinds;
};

// Reads ports as their bytes come, each independently
// of the others, finds the frames in them and posts each whole one with the
// time it was read. A silent, slow or dead port holds up no other. A line
// that has gone is opened anew once a second, so that an adapter plugged
// in again under the same name is read again.
//
// How the ports are waited on is the system's. On Linux one thread serves
// all of them (ReadPlan): a port whose bytes come one by one or in pieces
// it waits on only until it knows the meter's pace, then reads it when its
// next frame must be whole (FramePace), since a terminal would wake it for
// every piece; a port whose frames come whole it waits on, gathering the
// wake-ups of many such ports on a grid. On Windows each port has a
// thread of its own that reads its port at the meter's pace as well
// (under Wine a read wakes it for every byte too), with waits that can be
// ended from outside.
class PortReaders {
public:
    // How long one wait lasts when nothing comes. A wait that comes back
    // this much later than that has waited out a stop of the whole program
    // (Ctrl+Z, a machine that held it up): what it brings is old, and is
    // thrown away, and the board is told (FrameBoard::noteStop). The
    // readers' waits are the clock for that: no output holds them up.
    static constexpr int WAIT_MS = 1000;
    static constexpr Millis STALL_MS = 1000;

    PortReaders(const std::vector<PortToRead>& ports, FrameBoard& board, ClockFn steady);
    // Stops the reading; the ports stay as they are.
    ~PortReaders();
    PortReaders(const PortReaders&) = delete;
    PortReaders& operator=(const PortReaders&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> pImpl;
};

#endif
