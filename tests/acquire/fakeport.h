#ifndef TALLYVOLT_TEST_FAKEPORT_H
#define TALLYVOLT_TEST_FAKEPORT_H

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

// The port layer's reading calls played by the test, for the reader that
// gives each port a thread of its own: the port's bytes come at the
// line's pace from a list, or the driver answers every wait at once with
// nothing. One port at a time; fakeport.cpp defines ComPort's calls on it.
struct FakeLine {
    using Clock = std::chrono::steady_clock;

    enum Behaviour {
        STREAM,       // bytes come one by one, each when the line has carried it
        EARLY_EMPTY,  // a wait comes back at once with nothing and no error
    };
    Behaviour behaviour = STREAM;
    std::vector<unsigned char> bytes;
    std::chrono::microseconds tByte{1000000 / 240};
    Clock::time_point tStart = Clock::now();

    // Counted for the test.
    int nWaits = 0;        // readAvailable
    int nQueuedReads = 0;  // readQueued
    int nPauses = 0;

    std::mutex mutex;
    std::condition_variable cancelled;
    bool bCancelled = false;
    std::size_t iNext = 0;  // bytes handed out so far

    // The bytes the line has carried by now and not yet handed out.
    std::size_t dueLocked() const;
    Clock::time_point nextByteTimeLocked() const { return tStart + tByte * (iNext + 1); }
};

// The line that ComPort's calls act on, set by the test before the reader starts.
extern FakeLine* pFakeLine;

#endif
