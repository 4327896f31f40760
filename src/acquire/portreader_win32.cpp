#include "portreader.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "capture.h"
#include "discovery.h"
#include "framepace.h"

namespace {

constexpr Micros US_PER_MS = 1000;

// The reader's schedule needs finer steps than the millisecond clocks.
Micros microsNow()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One port read in a thread of its own, which another thread can end
// (ComPort::cancelWait). A read that waits on the port completes for every
// byte that comes (under Wine each byte wakes the reader thrice), so it
// waits only until the meter's pace is known (FramePace); then the thread
// sleeps until the next frame must be whole and takes it in one read.
class PortReader {
public:
    PortReader(ComPort& port, std::size_t iChannel, const std::vector<MeterKind>& kinds,
               FrameBoard& board, ClockFn steady)
        : port(port), iChannel(iChannel), capture(kinds),
          pace(capture.line().byteMicros(), capture.frameSize()), board(board), steady(steady),
          thread([this] { run(); })
    {
    }
    ~PortReader()
    {
        stop();
        thread.join();
    }
    PortReader(const PortReader&) = delete;
    PortReader& operator=(const PortReader&) = delete;

    void stop() { port.cancelWait(); }

private:
    void run()
    {
        unsigned char bytes[ComPort::RECEIVE_SIZE];
        Micros tLastWake = microsNow();
        Millis tLastReopen = steady();
        Micros tNextRead = 0;  // 0: wait on the port for its next bytes
        while (!port.waitCancelled()) {
            const bool bWaited = tNextRead == 0;
            // When this pass ends at the latest, unless the program stood still.
            const Micros tDue = bWaited ? tLastWake + PortReaders::WAIT_MS * US_PER_MS
                                        : std::max(tNextRead, tLastWake);
            const Micros tStart = microsNow();
            int n = 0;
            if (bWaited) {
                n = port.readAvailable(bytes, sizeof bytes, PortReaders::WAIT_MS);
            } else {
                if (tNextRead > tStart)
                    port.pause(static_cast<int>((tNextRead - tStart + US_PER_MS - 1) / US_PER_MS));
                if (port.waitCancelled())
                    return;
                n = port.readQueued(bytes, sizeof bytes);
            }
            const Micros tNow = microsNow();
            const Millis tArrival = steady();
            const bool bStalled = tNow - tDue > PortReaders::STALL_MS * US_PER_MS;
            tLastWake = tNow;
            tNextRead = 0;
            if (bStalled) {
                // Bytes the port kept while the program stood still: none
                // of them may turn up as a reading of now.
                restart();
                port.discardInput();
                board.noteStop();
                continue;
            }
            if (n == 0 && port.getComError() == ComPort::READBYTE_FAILED) {
                restart();
                // Trying once a second costs next to nothing.
                if (bWaited && tArrival - tLastReopen >= 1000) {
                    tLastReopen = tArrival;
                    reopenMeterPort(port, capture.line());
                }
                continue;
            }
            if (n == 0 && bWaited) {
                // A wait that came back early with nothing, whatever the
                // driver's reason, is waited out: the thread must not spin.
                const Micros tLeft = tStart + PortReaders::WAIT_MS * US_PER_MS - tNow;
                if (tLeft >= US_PER_MS)
                    port.pause(static_cast<int>(tLeft / US_PER_MS));
                continue;
            }
            int iCompleted = 0;
            for (int i = 0; i < n; ++i) {
                if (!capture.push(bytes[i]))
                    continue;
                board.post(Arrival{iChannel, tArrival, capture.reading(), capture.kind(),
                                   capture.spoilt()});
                ++iCompleted;
            }
            // A port's own thread waits on it alone: a wait for its bytes
            // ends the moment they come, whatever the pace asks for.
            const FramePace::Next next =
                pace.afterRead(tNow, bWaited ? FramePace::SEEN : FramePace::AT_MOMENT, n,
                               iCompleted, capture.collected());
            if (next.wait == FramePace::READ_AT)
                tNextRead = next.tRead;
        }
    }

    // The stream is broken off: what was learnt of it holds no more.
    void restart()
    {
        capture.reset();
        pace.reset();
    }

    ComPort& port;
    std::size_t iChannel;
    FrameCapture capture;
    FramePace pace;
    FrameBoard& board;
    ClockFn steady;
    std::thread thread;
};

}  // namespace

struct PortReaders::Impl {
    std::vector<std::unique_ptr<PortReader>> readers;
};

PortReaders::PortReaders(const std::vector<PortToRead>& ports, FrameBoard& board, ClockFn steady)
    : pImpl(std::make_unique<Impl>())
{
    for (std::size_t i = 0; i < ports.size(); ++i) {
        if (ports[i].pPort && !ports[i].kinds.empty())
            pImpl->readers.push_back(std::make_unique<PortReader>(*ports[i].pPort, i, ports[i].kinds,
                                                                  board, steady));
    }
}

PortReaders::~PortReaders()
{
    // All asked first, so that the waits end together.
    for (auto& pReader : pImpl->readers)
        pReader->stop();
}
