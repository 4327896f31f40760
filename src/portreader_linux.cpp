#include "portreader.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <thread>
#include <vector>

#include "discovery.h"

// One thread waits on every port at once. A port is left out of the wait
// while the rest of a frame it has begun cannot have come yet, or while the
// next of back-to-back frames cannot be whole: its bytes are then taken in
// one read instead of one wake-up each, and a run of 254 meters at the
// line's limit costs a few hundred wake-ups a second, not tens of
// thousands.

namespace {

// Ports whose time has come within this much are read together.
constexpr Millis GATHER_MS = 2;

Millis msOf(double dMs)
{
    return static_cast<Millis>(std::ceil(dMs));
}

struct Channel {
    ComPort* pPort;
    std::size_t iChannel;
    FrameSync sync;
    Millis tNextRead = 0;    // left out of the wait until then; 0: waited on
    Millis tLastFrame = -1000000;
    Millis tLastReopen = 0;
    bool bGone = false;      // its line has gone: opened anew once a second
};

}  // namespace

struct PortReaders::Impl {
    Impl(const Dt9062List& dt9062list, FrameBoard& board, ClockFn steady)
        : board(board), steady(steady), iCancel(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
        std::size_t i = 0;
        for (const Dt9062* pDt9062 : dt9062list) {
            if (ComPort* pComPort = pDt9062->comport())
                channels.push_back(Channel{pComPort, i, FrameSync()});
            ++i;
        }
        thread = std::thread([this] { run(); });
    }
    ~Impl()
    {
        bStop = true;
        const eventfd_t one = 1;
        ::eventfd_write(iCancel, one);
        thread.join();
        ::close(iCancel);
    }

    void run();
    Millis nextDeadline(Millis tNow) const;
    void read(Channel& channel, Millis tNow, std::vector<Arrival>& arrivals);
    void discardAll();

    FrameBoard& board;
    ClockFn steady;
    int iCancel;
    std::atomic<bool> bStop{false};
    std::vector<Channel> channels;
    std::thread thread;
};

// The earliest moment a port left out of the wait is to be read, or a gone
// line tried anew; at the latest WAIT_MS from now.
Millis PortReaders::Impl::nextDeadline(Millis tNow) const
{
    Millis tDeadline = tNow + WAIT_MS;
    for (const Channel& channel : channels) {
        if (channel.bGone)
            tDeadline = std::min(tDeadline, channel.tLastReopen + 1000);
        else if (channel.tNextRead != 0)
            tDeadline = std::min(tDeadline, channel.tNextRead);
    }
    return std::max(tDeadline, tNow);
}

void PortReaders::Impl::run()
{
    std::vector<pollfd> pfds;
    std::vector<Channel*> polled;
    std::vector<Arrival> arrivals;
    Millis tLastWake = steady();
    for (auto& channel : channels)
        channel.tLastReopen = tLastWake;
    while (!bStop) {
        const Millis tStart = steady();
        const Millis tDeadline = nextDeadline(tStart);
        pfds.assign(1, pollfd{iCancel, POLLIN, 0});
        polled.clear();
        for (Channel& channel : channels) {
            if (channel.bGone || channel.tNextRead != 0 || channel.pPort->systemHandle() < 0)
                continue;
            pfds.push_back(pollfd{static_cast<int>(channel.pPort->systemHandle()), POLLIN, 0});
            polled.push_back(&channel);
        }
        // No retry on EINTR: a signal only ends the wait early.
        ::poll(pfds.data(), pfds.size(), static_cast<int>(tDeadline - tStart));
        if (bStop)
            return;
        const Millis tNow = steady();
        const bool bStalled = tNow - std::max(tDeadline, tLastWake) > STALL_MS;
        tLastWake = tNow;
        if (bStalled) {
            discardAll();
            continue;
        }
        arrivals.clear();
        for (std::size_t i = 0; i < polled.size(); ++i)
            if (pfds[i + 1].revents != 0)
                read(*polled[i], tNow, arrivals);
        for (Channel& channel : channels) {
            if (channel.bGone && tNow - channel.tLastReopen >= 1000) {
                // Trying once a second costs next to nothing.
                channel.tLastReopen = tNow;
                reopenMeterPort(*channel.pPort);
                channel.bGone = channel.pPort->systemHandle() < 0;
                channel.sync.reset();
            } else if (channel.tNextRead != 0 && channel.tNextRead <= tNow + GATHER_MS) {
                read(channel, tNow, arrivals);
            }
        }
        board.post(arrivals);
    }
}

void PortReaders::Impl::read(Channel& channel, Millis tNow, std::vector<Arrival>& arrivals)
{
    unsigned char bytes[ComPort::RECEIVE_SIZE];
    const int n = channel.pPort->readQueued(bytes, sizeof bytes);
    channel.tNextRead = 0;
    if (n == 0) {
        if (channel.pPort->getComError() == ComPort::READBYTE_FAILED) {
            channel.bGone = true;
            channel.tLastReopen = tNow;
            channel.sync.reset();
        }
        return;
    }
    bool bCompleted = false;
    for (int i = 0; i < n; ++i) {
        if (channel.sync.push(bytes[i]) != FrameSync::COMPLETE)
            continue;
        Arrival arrival{channel.iChannel, tNow, {}};
        std::copy(channel.sync.frame(), channel.sync.frame() + FrameSync::FRAME_SIZE,
                  arrival.frame.begin());
        arrivals.push_back(arrival);
        bCompleted = true;
    }
    // The rest of a frame begun comes at the line's rate, and is read when
    // it can be there (a terminal wakes a waiter for every byte, whatever
    // VMIN says); the next of back-to-back frames is whole a frame's time
    // after this one, less a byte or two, which the read after it then
    // waits for. Reads whose moments come together are made together.
    if (channel.sync.collected() > 0) {
        channel.tNextRead =
            tNow + msOf((FrameSync::FRAME_SIZE - channel.sync.collected()) * BYTE_MS);
    } else if (bCompleted && tNow - channel.tLastFrame < msOf(1.5 * FRAME_MS)) {
        channel.tNextRead = tNow + msOf(FRAME_MS - 2 * BYTE_MS);
    }
    if (bCompleted)
        channel.tLastFrame = tNow;
}

// Bytes the ports kept while the program stood still: none of them may
// turn up as a reading of now.
void PortReaders::Impl::discardAll()
{
    for (Channel& channel : channels) {
        channel.sync.reset();
        channel.tNextRead = 0;
        if (!channel.bGone)
            channel.pPort->discardInput();
    }
}

PortReaders::PortReaders(const Dt9062List& dt9062list, FrameBoard& board, ClockFn steady)
    : pImpl(std::make_unique<Impl>(dt9062list, board, steady))
{
}

PortReaders::~PortReaders() = default;
