#include "portreader.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>
#include <vector>

#include "discovery.h"
#include "capture.h"
#include "framepace.h"

// One thread waits on every port at once. A port is waited on only while
// its pace is not known; once it is, the port is left out of the wait and
// read when its next frame must be whole (see FramePace): a terminal wakes
// its waiter for every byte, so this is what makes a frame cost about one
// wake-up, and a run of 254 meters at the line's limit a few hundred a
// second instead of tens of thousands.

namespace {

// Reads are made on a grid of this step, so that ports whose moments lie
// close together are read in one wake-up; a frame is read at most this
// much later than it could be. A wake-up by the timer costs as much as
// some twenty reads of a port, so with 254 meters at the line's limit the
// step is what keeps the reader's cost down: 1 ms took twice the CPU of
// 3 ms, which added about a millisecond to a line's delay.
constexpr Micros GATHER_US = 2500;
constexpr Micros US_PER_MS = 1000;

// The reader's own schedule needs finer steps than the millisecond clocks.
Micros microsNow()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<Micros>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

struct Channel {
    Channel(ComPort* pPort, std::size_t iChannel, const std::vector<MeterKind>& kinds)
        : pPort(pPort), iChannel(iChannel), capture(kinds),
          pace(capture.line().byteMicros(), capture.frameSize())
    {
    }

    ComPort* pPort;
    std::size_t iChannel;
    FrameCapture capture;
    FramePace pace;
    Micros tNextRead = 0;    // left out of the wait until then; 0: waited on
    Micros tLastReopen = 0;
    bool bGone = false;      // its line has gone: opened anew once a second

    // The stream is broken off: what was learnt of it holds no more.
    void restart()
    {
        capture.reset();
        pace.reset();
        tNextRead = 0;
    }
};

// A wake-up's moment: on the reader's own clock for its schedule, and on
// the loop's for the frames it reads.
struct Moment {
    Micros tNow;
    Millis tArrival;
};

}  // namespace

struct PortReaders::Impl {
    Impl(const std::vector<PortToRead>& ports, FrameBoard& board, ClockFn steady)
        : board(board), steady(steady), iCancel(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
        for (std::size_t i = 0; i < ports.size(); ++i)
            if (ports[i].pPort && !ports[i].kinds.empty())
                channels.emplace_back(ports[i].pPort, i, ports[i].kinds);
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
    Moment now() const { return {microsNow(), steady()}; }
    Micros serve(Moment now, std::vector<Arrival>& arrivals);
    void read(Channel& channel, Moment now, bool bWoken, std::vector<Arrival>& arrivals);
    void discardAll();

    FrameBoard& board;
    ClockFn steady;
    int iCancel;
    std::atomic<bool> bStop{false};
    std::vector<Channel> channels;
    // The next wait: on the ports in it, and on the cancel event.
    std::vector<pollfd> pfds;
    std::vector<Channel*> polled;
    std::thread thread;
};

// Reads the ports whose moment has come and tries gone lines anew; then
// says which ports the next wait is on, and until when it may last: the
// earliest read of a port left out of it, put on the grid, or a gone line's
// next try, at the latest WAIT_MS from now. One pass, since with hundreds of
// ports each wake-up's own cost counts.
Micros PortReaders::Impl::serve(Moment now, std::vector<Arrival>& arrivals)
{
    const Micros tNow = now.tNow;
    Micros tDeadline = tNow + WAIT_MS * US_PER_MS;
    pfds.assign(1, pollfd{iCancel, POLLIN, 0});
    polled.clear();
    for (Channel& channel : channels) {
        if (channel.bGone && tNow - channel.tLastReopen >= 1000 * US_PER_MS) {
            // Trying once a second costs next to nothing.
            channel.tLastReopen = tNow;
            reopenMeterPort(*channel.pPort, channel.capture.line());
            channel.bGone = channel.pPort->systemHandle() < 0;
            channel.restart();
        } else if (channel.tNextRead != 0 && channel.tNextRead <= tNow) {
            read(channel, now, false, arrivals);
        }
        if (channel.bGone) {
            tDeadline = std::min(tDeadline, channel.tLastReopen + 1000 * US_PER_MS);
        } else if (channel.tNextRead != 0) {
            const Micros tOnGrid = (channel.tNextRead + GATHER_US - 1) / GATHER_US * GATHER_US;
            tDeadline = std::min(tDeadline, tOnGrid);
        } else if (channel.pPort->systemHandle() >= 0) {
            pfds.push_back(pollfd{static_cast<int>(channel.pPort->systemHandle()), POLLIN, 0});
            polled.push_back(&channel);
        }
    }
    return tDeadline;
}

void PortReaders::Impl::run()
{
    std::vector<Arrival> arrivals;
    Micros tLastWake = microsNow();
    for (auto& channel : channels)
        channel.tLastReopen = tLastWake;
    Micros tDeadline = serve(now(), arrivals);
    while (!bStop) {
        const Micros tWait = std::max<Micros>(tDeadline - microsNow(), 0);
        const timespec timeout{static_cast<time_t>(tWait / 1000000),
                               static_cast<long>(tWait % 1000000 * 1000)};
        // No retry on EINTR: a signal only ends the wait early.
        ::ppoll(pfds.data(), pfds.size(), &timeout, nullptr);
        if (bStop)
            return;
        const Moment woken = now();
        const bool bStalled =
            woken.tNow - std::max(tDeadline, tLastWake) > STALL_MS * US_PER_MS;
        tLastWake = woken.tNow;
        arrivals.clear();
        if (bStalled) {
            discardAll();
            board.noteStop();
        } else {
            for (std::size_t i = 0; i < polled.size(); ++i)
                if (pfds[i + 1].revents != 0)
                    read(*polled[i], woken, true, arrivals);
        }
        tDeadline = serve(woken, arrivals);
        board.post(arrivals);
    }
}

void PortReaders::Impl::read(Channel& channel, Moment now, bool bWoken,
                             std::vector<Arrival>& arrivals)
{
    unsigned char bytes[ComPort::RECEIVE_SIZE];
    const int n = channel.pPort->readQueued(bytes, sizeof bytes);
    channel.tNextRead = 0;
    if (n == 0 && channel.pPort->getComError() == ComPort::READBYTE_FAILED) {
        channel.bGone = true;
        channel.tLastReopen = now.tNow;
        channel.restart();
        return;
    }
    int iCompleted = 0;
    for (int i = 0; i < n; ++i) {
        if (!channel.capture.push(bytes[i]))
            continue;
        arrivals.push_back(Arrival{channel.iChannel, now.tArrival, channel.capture.reading(),
                                   channel.capture.kind(), channel.capture.spoilt()});
        ++iCompleted;
    }
    const FramePace::Next next =
        channel.pace.afterRead(now.tNow, n, iCompleted, channel.capture.collected(), bWoken);
    if (!next.bWaitForByte)
        channel.tNextRead = next.tRead;
}

// Bytes the ports kept while the program stood still: none of them may
// turn up as a reading of now.
void PortReaders::Impl::discardAll()
{
    for (Channel& channel : channels) {
        channel.restart();
        if (!channel.bGone)
            channel.pPort->discardInput();
    }
}

PortReaders::PortReaders(const std::vector<PortToRead>& ports, FrameBoard& board, ClockFn steady)
    : pImpl(std::make_unique<Impl>(ports, board, steady))
{
}

PortReaders::~PortReaders() = default;
