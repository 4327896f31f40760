#include "portreader.h"

#include <thread>
#include <vector>

#include "capture.h"
#include "discovery.h"

namespace {

// One port read in a thread of its own: a read asks for what is queued, or
// waits for the rest of a frame with a time-out of WAIT_MS, and another
// thread can end it (ComPort::cancelWait).
class PortReader {
public:
    PortReader(ComPort& port, std::size_t iChannel, const std::vector<MeterKind>& kinds,
               FrameBoard& board, ClockFn steady)
        : port(port), iChannel(iChannel), capture(kinds), board(board), steady(steady),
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
        Millis tLastWake = steady();
        Millis tLastReopen = tLastWake;
        while (!port.waitCancelled()) {
            // The read waits for the rest of the frame, not its next byte.
            const int n = port.readAvailable(bytes, sizeof bytes, PortReaders::WAIT_MS,
                                             capture.frameSize() - capture.collected());
            const Millis tNow = steady();
            const bool bStalled = tNow - tLastWake > PortReaders::WAIT_MS + PortReaders::STALL_MS;
            tLastWake = tNow;
            if (bStalled) {
                // Bytes the port kept while the program stood still: none
                // of them may turn up as a reading of now.
                capture.reset();
                port.discardInput();
                board.noteStop();
                continue;
            }
            if (n == 0) {
                // Trying once a second costs next to nothing.
                if (port.getComError() == ComPort::READBYTE_FAILED && tNow - tLastReopen >= 1000) {
                    tLastReopen = tNow;
                    reopenMeterPort(port, capture.line());
                }
                continue;
            }
            for (int i = 0; i < n; ++i)
                if (capture.push(bytes[i]))
                    board.post(Arrival{iChannel, tNow, capture.reading(), capture.kind(),
                                       capture.spoilt()});
        }
    }

    ComPort& port;
    std::size_t iChannel;
    FrameCapture capture;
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
