#ifndef TALLYVOLT_TEST_CONSOLECAPTURE_H
#define TALLYVOLT_TEST_CONSOLECAPTURE_H

#include <condition_variable>
#include <mutex>
#include <string>

#include "consolesink.h"

// The console as a test sees it: what each stream received, in order. A
// stream held takes nothing (a pipe nobody reads, Ctrl+S): every write to
// it waits until it is released, or until it is given up, unless the wait
// is one the system would not break off (bUnbreakable).
class ConsoleCapture : public ConsoleSink {
public:
    bool write(ConsoleStream stream, const std::string& sText) override
    {
        std::unique_lock<std::mutex> lock(mutex);
        const int i = at(stream);
        if (bHeld[i])
            bWaitedOn = true;
        changed.notify_all();
        changed.wait(lock, [&] { return !bHeld[i] || (bGivenUp[i] && !bUnbreakable); });
        ++nReturned;
        changed.notify_all();
        if (bGivenUp[i])
            return false;
        (stream == ConsoleStream::STDOUT ? sOut : sErr) += sText;
        return true;
    }
    void giveUp(ConsoleStream stream) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        bGivenUp[at(stream)] = true;
        ++nGiveUps;
        changed.notify_all();
    }
    bool givenUp(ConsoleStream stream) const override
    {
        std::lock_guard<std::mutex> lock(mutex);
        return bGivenUp[at(stream)];
    }

    void hold(ConsoleStream stream, bool bCannotBreak = false)
    {
        std::lock_guard<std::mutex> lock(mutex);
        bHeld[at(stream)] = true;
        bUnbreakable = bCannotBreak;
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        bHeld[0] = bHeld[1] = false;
        changed.notify_all();
    }
    // Until a write waits on the held console.
    void awaitWaiter()
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return bWaitedOn; });
    }
    // Until n writes have come back, whatever they brought.
    void awaitReturned(int n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return nReturned >= n; });
    }
    int returned() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return nReturned;
    }
    int giveUps() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return nGiveUps;
    }
    std::string out() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return sOut;
    }
    std::string err() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return sErr;
    }

private:
    static int at(ConsoleStream stream) { return stream == ConsoleStream::STDOUT ? 0 : 1; }

    mutable std::mutex mutex;
    std::condition_variable changed;
    bool bHeld[2] = {false, false};
    bool bUnbreakable = false;
    bool bWaitedOn = false;
    bool bGivenUp[2] = {false, false};
    int nReturned = 0;
    int nGiveUps = 0;
    std::string sOut;
    std::string sErr;
};

#endif
