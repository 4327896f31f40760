#include "portreader.h"

#include "discovery.h"

PortReader::PortReader(ComPort& port, std::size_t iChannel, FrameBoard& board, ClockFn steady)
    : port(port), iChannel(iChannel), board(board), steady(steady), thread([this] { run(); })
{
}

PortReader::~PortReader()
{
    stop();
    if (thread.joinable())
        thread.join();
}

void PortReader::stop()
{
    port.cancelWait();
}

void PortReader::run()
{
    FrameSync sync;
    unsigned char bytes[ComPort::RECEIVE_SIZE];
    Millis tLastWake = steady();
    tLastReopen = tLastWake;
    while (!port.waitCancelled()) {
        const int n = port.readAvailable(bytes, sizeof bytes, WAIT_MS);
        const Millis tNow = steady();
        const bool bStalled = tNow - tLastWake > WAIT_MS + STALL_MS;
        tLastWake = tNow;
        if (bStalled) {
            // Bytes the port kept while the program stood still: none of
            // them may turn up as a reading of now.
            sync.reset();
            port.discardInput();
            continue;
        }
        if (n == 0) {
            if (port.getComError() == ComPort::READBYTE_FAILED)
                reopenWhenGone(tNow);
            continue;
        }
        for (int i = 0; i < n; ++i)
            if (sync.push(bytes[i]) == FrameSync::COMPLETE)
                board.post(iChannel, sync.frame(), tNow);
    }
}

void PortReader::reopenWhenGone(Millis tNow)
{
    // Trying once a second costs next to nothing.
    if (tNow - tLastReopen < 1000)
        return;
    tLastReopen = tNow;
    reopenMeterPort(port);
}

PortReaders::PortReaders(const Dt9062List& dt9062list, FrameBoard& board, ClockFn steady)
{
    std::size_t i = 0;
    for (const Dt9062* pDt9062 : dt9062list) {
        if (ComPort* pComPort = pDt9062->comport())
            readers.push_back(std::make_unique<PortReader>(*pComPort, i, board, steady));
        ++i;
    }
}

PortReaders::~PortReaders()
{
    // All asked first, so that the waits end together.
    for (auto& pReader : readers)
        pReader->stop();
}
