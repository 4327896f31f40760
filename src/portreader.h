#ifndef TALLYVOLT_PORTREADER_H
#define TALLYVOLT_PORTREADER_H

#include <memory>
#include <thread>
#include <vector>

#include "clocks.h"
#include "comport.h"
#include "dt9062.h"
#include "frameboard.h"

// Reads one meter's port in a thread of its own, as its bytes come, finds
// the frames in them and posts each whole one with the time its last byte
// arrived. A silent, slow or dead port holds up no other: each waits only
// on its own. A line that has gone is opened anew once a second, so that
// an adapter plugged in again under the same name is read again.
class PortReader {
public:
    // How long one read waits when nothing comes. A read that comes back
    // this much later than that has waited out a stop of the whole program
    // (Ctrl+Z, a machine that held it up): what it brings is old.
    static constexpr int WAIT_MS = 1000;
    static constexpr Millis STALL_MS = 1000;

    PortReader(ComPort& port, std::size_t iChannel, FrameBoard& board, ClockFn steady);
    // Stops the thread, which leaves the port as it is.
    ~PortReader();
    PortReader(const PortReader&) = delete;
    PortReader& operator=(const PortReader&) = delete;

    // Asks the thread to stop; the destructor waits for it.
    void stop();

private:
    void run();
    void reopenWhenGone(Millis tNow);

    ComPort& port;
    std::size_t iChannel;
    FrameBoard& board;
    ClockFn steady;
    Millis tLastReopen = 0;
    std::thread thread;
};

// A reader for every meter of a run, stopped together.
class PortReaders {
public:
    PortReaders(const Dt9062List& dt9062list, FrameBoard& board, ClockFn steady);
    ~PortReaders();

private:
    std::vector<std::unique_ptr<PortReader>> readers;
};

#endif
