#include "portreader.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <thread>
#include <vector>

#include "capture.h"
#include "discovery.h"
#include "readplan.h"

// One thread reads every port, as ReadPlan schedules it. The ports it waits
// on are kept in epoll sets, so that a wait costs what is ready, not what
// is watched: those whose bytes are to wake it at once in one set, those to
// be looked at on the grid in another, which is looked into at the steps
// of the grid. While the reader is not busy the second set is itself
// watched by the first, so that one change, not one for each of its ports,
// lets them wake it. Which set a port is in is told to the sets only when
// it changes: a port read at its moment is in neither, since a terminal
// wakes its waiter for every piece that comes, and a port whose frames come
// whole costs a read a frame, and a wait while the reader is not busy.

namespace {

constexpr Micros US_PER_MS = 1000;
constexpr Micros REOPEN_US = 1000 * US_PER_MS;

// What an event names besides a channel's number.
constexpr std::uint64_t CANCEL_EVENT = ~std::uint64_t{0};
constexpr std::uint64_t GATHER_EVENT = ~std::uint64_t{1};

// Which set a port is armed in.
enum class Armed : char { NONE, SEE_SET, GATHER_SET };

// The reader's own schedule needs finer steps than the millisecond clocks.
Micros microsNow()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<Micros>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// Waits on an epoll set at most tWait (0: looks without waiting). A
// kernel older than 5.11 counts the time-out in milliseconds only: it is
// rounded up, a frame read up to a millisecond later.
int waitOn(int iEpoll, epoll_event* pEvents, int nEvents, Micros tWait)
{
    static std::atomic<bool> bMillisOnly{false};
    int n = -1;
    if (!bMillisOnly) {
        const timespec timeout{static_cast<time_t>(tWait / 1000000),
                               static_cast<long>(tWait % 1000000 * 1000)};
        n = ::epoll_pwait2(iEpoll, pEvents, nEvents, &timeout, nullptr);
        if (n < 0 && errno == ENOSYS)
            bMillisOnly = true;
    }
    if (bMillisOnly)
        n = ::epoll_wait(iEpoll, pEvents, nEvents, static_cast<int>((tWait + US_PER_MS - 1) / US_PER_MS));
    // No retry on EINTR: a signal only ends the wait early.
    return std::max(n, 0);
}

struct Channel {
    Channel(ComPort* pPort, std::size_t iChannel, const std::vector<MeterKind>& kinds)
        : pPort(pPort), iChannel(iChannel), capture(kinds)
    {
    }

    ComPort* pPort;
    std::size_t iChannel;
    FrameCapture capture;
    int iFd = -1;                // as the epoll sets know it; -1: in none
    Armed armed = Armed::NONE;   // the set whose wait holds it
    bool bOneShot = false;       // for its next bytes only
    Micros tLastReopen = 0;
    bool bGone = false;  // its line has gone: opened anew once a second
};

}  // namespace

struct PortReaders::Impl {
    Impl(const std::vector<PortToRead>& ports, FrameBoard& board, ClockFn steady)
        : board(board), steady(steady), iCancel(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
          iSeeSet(::epoll_create1(EPOLL_CLOEXEC)), iGatherSet(::epoll_create1(EPOLL_CLOEXEC))
    {
        for (std::size_t i = 0; i < ports.size(); ++i)
            if (ports[i].pPort && !ports[i].kinds.empty())
                channels.emplace_back(ports[i].pPort, i, ports[i].kinds);
        control(iSeeSet, EPOLL_CTL_ADD, iCancel, EPOLLIN, CANCEL_EVENT);
        control(iSeeSet, EPOLL_CTL_ADD, iGatherSet, EPOLLIN, GATHER_EVENT);
        for (std::size_t i = 0; i < channels.size(); ++i) {
            plan.add(FramePace(channels[i].capture.line().byteMicros(), channels[i].capture.frameSize()));
            attach(i);
        }
        events.resize(channels.size() + 2);
        thread = std::thread([this] { run(); });
    }
    ~Impl()
    {
        bStop = true;
        const eventfd_t one = 1;
        ::eventfd_write(iCancel, one);
        thread.join();
        ::close(iGatherSet);
        ::close(iSeeSet);
        ::close(iCancel);
    }

    void run();
    void serve(bool bGatherWoke);
    void read(std::size_t i, FramePace::Look look);
    void seen(std::size_t i, Armed set, bool bWoke);
    void readGathered(bool bWoke);
    void reopenGone();
    Micros nextReopen() const;
    void discardAll();
    void attach(std::size_t i);
    void detach(std::size_t i);
    void arm(std::size_t i);
    void fired(std::size_t i, Armed set);
    void setArmed(Channel& channel, Armed armed, bool bOneShot);
    void setGone(Channel& channel, bool bGone);
    void armAll();
    static void control(int iSet, int iOp, int iFd, std::uint32_t events, std::uint64_t data);

    FrameBoard& board;
    ClockFn steady;
    int iCancel;
    int iSeeSet;
    int iGatherSet;
    bool bGatherAwake = true;  // as the see set was last armed
    std::size_t nGatherArmed = 0;  // ports armed in the set to gather
    std::size_t nGone = 0;         // lines gone: with none, no wake-up looks for them
    std::atomic<bool> bStop{false};
    // This wake-up's moment, on the reader's clock for its schedule and on
    // the loop's for the frames it reads (-1: not asked yet).
    Micros tNow = 0;
    Millis tArrival = -1;
    std::vector<Channel> channels;
    ReadPlan plan;
    std::vector<epoll_event> events;
    std::vector<std::size_t> touched;  // read since the sets were last armed
    std::vector<std::size_t> due;
    std::vector<Arrival> arrivals;
    std::thread thread;
};

void PortReaders::Impl::control(int iSet, int iOp, int iFd, std::uint32_t eventMask,
                                std::uint64_t data)
{
    epoll_event event{};
    event.events = eventMask;
    event.data.u64 = data;
    ::epoll_ctl(iSet, iOp, iFd, &event);
}

// In both sets, armed in neither; a line gone before the run has no port.
void PortReaders::Impl::attach(std::size_t i)
{
    Channel& channel = channels[i];
    channel.iFd = static_cast<int>(channel.pPort->systemHandle());
    setArmed(channel, Armed::NONE, false);
    if (channel.iFd < 0) {
        setGone(channel, true);
        plan.leaveOut(i);
        return;
    }
    control(iSeeSet, EPOLL_CTL_ADD, channel.iFd, 0, i);
    control(iGatherSet, EPOLL_CTL_ADD, channel.iFd, 0, i);
}

// Before its port is closed: a number the system gives out again must not
// bring another port's events.
void PortReaders::Impl::detach(std::size_t i)
{
    Channel& channel = channels[i];
    if (channel.iFd >= 0) {
        control(iSeeSet, EPOLL_CTL_DEL, channel.iFd, 0, i);
        control(iGatherSet, EPOLL_CTL_DEL, channel.iFd, 0, i);
    }
    channel.iFd = -1;
    setArmed(channel, Armed::NONE, false);
}

// The set the plan's wish puts the port in. A set reports a hang-up
// whatever it is told, but not after a wait for one event has ended: a
// port gone is seen by the other set then, or by its next read.
void PortReaders::Impl::arm(std::size_t i)
{
    Channel& channel = channels[i];
    const ReadPlan::Watch wish = plan.watch(i);
    const Armed armed = wish == ReadPlan::SEE      ? Armed::SEE_SET
                        : wish == ReadPlan::GATHER ? Armed::GATHER_SET
                                                   : Armed::NONE;
    // Only a port whose frames come whole stays waited on: the others are
    // waited on for a frame's end, and then read at their moments again,
    // which a wait for one event spares a change of the set.
    const bool bOneShot = armed != Armed::NONE && !plan.comesWhole(i);
    if (channel.iFd < 0 || (armed == channel.armed && bOneShot == channel.bOneShot))
        return;
    if (channel.armed != Armed::NONE && channel.armed != armed)
        control(channel.armed == Armed::SEE_SET ? iSeeSet : iGatherSet, EPOLL_CTL_MOD, channel.iFd, 0, i);
    if (armed != Armed::NONE)
        control(armed == Armed::SEE_SET ? iSeeSet : iGatherSet, EPOLL_CTL_MOD, channel.iFd,
                EPOLLIN | (bOneShot ? std::uint32_t{EPOLLONESHOT} : 0u), i);
    setArmed(channel, armed, bOneShot);
}

void PortReaders::Impl::setArmed(Channel& channel, Armed armed, bool bOneShot)
{
    nGatherArmed += armed == Armed::GATHER_SET;
    nGatherArmed -= channel.armed == Armed::GATHER_SET;
    channel.armed = armed;
    channel.bOneShot = bOneShot;
}

void PortReaders::Impl::setGone(Channel& channel, bool bGone)
{
    nGone += bGone;
    nGone -= channel.bGone;
    channel.bGone = bGone;
}

// An event of a port waited on for one event ends that wait.
void PortReaders::Impl::fired(std::size_t i, Armed set)
{
    Channel& channel = channels[i];
    if (channel.bOneShot && channel.armed == set)
        setArmed(channel, Armed::NONE, false);
}

// The ports to gather wake the reader at once while it is not busy.
void PortReaders::Impl::armAll()
{
    if (plan.gatherAwake() != bGatherAwake) {
        bGatherAwake = plan.gatherAwake();
        control(iSeeSet, EPOLL_CTL_MOD, iGatherSet, bGatherAwake ? std::uint32_t{EPOLLIN} : 0u, GATHER_EVENT);
    }
    for (std::size_t i : touched)
        arm(i);
    touched.clear();
}

void PortReaders::Impl::run()
{
    tNow = microsNow();
    Micros tLastWake = tNow;
    for (Channel& channel : channels)
        channel.tLastReopen = tNow;
    for (std::size_t i = 0; i < channels.size(); ++i)
        touched.push_back(i);
    armAll();
    while (!bStop) {
        const Micros tDeadline =
            plan.deadline(std::min(tNow + PortReaders::WAIT_MS * US_PER_MS, nextReopen()));
        const int n = waitOn(iSeeSet, events.data(), static_cast<int>(events.size()),
                             std::max<Micros>(tDeadline - microsNow(), 0));
        if (bStop)
            return;
        tNow = microsNow();
        tArrival = -1;
        const bool bStalled = tNow - std::max(tDeadline, tLastWake) > PortReaders::STALL_MS * US_PER_MS;
        tLastWake = tNow;
        arrivals.clear();
        if (bStalled) {
            discardAll();
            board.noteStop();
        } else {
            bool bGatherWoke = false;
            for (int e = 0; e < n; ++e) {
                const std::uint64_t data = events[e].data.u64;
                if (data == GATHER_EVENT)
                    bGatherWoke = true;
                else if (data != CANCEL_EVENT)
                    seen(static_cast<std::size_t>(data), Armed::SEE_SET, true);
            }
            serve(bGatherWoke);
        }
        armAll();
        board.post(arrivals);
    }
}

// Whether the ports to gather are to be looked at on the grid now that
// some woke the reader, or a look at them is due; the ports whose moment
// has come; and lines gone, tried anew.
void PortReaders::Impl::serve(bool bGatherWoke)
{
    if (bGatherWoke || plan.lookDue(tNow))
        readGathered(bGatherWoke);
    plan.due(tNow, due);
    for (std::size_t i : due)
        read(i, FramePace::AT_MOMENT);
    reopenGone();
}

// The ports to gather that have bytes: woken by them, or on the grid. A
// single port that woke the reader needs no asking which: it is read at
// once, its wait left as it is.
void PortReaders::Impl::readGathered(bool bWoke)
{
    if (bWoke && nGatherArmed == 1) {
        for (std::size_t i = 0; i < channels.size(); ++i)
            if (channels[i].armed == Armed::GATHER_SET) {
                read(i, plan.lookOf(i, true));
                break;
            }
        plan.gathered(tNow, true, true);
        return;
    }
    const int n = waitOn(iGatherSet, events.data(), static_cast<int>(events.size()), 0);
    for (int e = 0; e < n; ++e)
        seen(static_cast<std::size_t>(events[e].data.u64), Armed::GATHER_SET, bWoke);
    plan.gathered(tNow, bWoke, bWoke || n > 0);
}

void PortReaders::Impl::seen(std::size_t i, Armed set, bool bWoke)
{
    fired(i, set);
    read(i, plan.lookOf(i, bWoke));
}

void PortReaders::Impl::read(std::size_t i, FramePace::Look look)
{
    Channel& channel = channels[i];
    if (channel.bGone)
        return;
    unsigned char bytes[ComPort::RECEIVE_SIZE];
    const int n = channel.pPort->readQueued(bytes, sizeof bytes);
    if (n == 0 && channel.pPort->getComError() == ComPort::READBYTE_FAILED) {
        setGone(channel, true);
        channel.tLastReopen = tNow;
        channel.capture.reset();
        detach(i);
        plan.leaveOut(i);
        return;
    }
    int iCompleted = 0;
    for (int b = 0; b < n; ++b) {
        if (!channel.capture.push(bytes[b]))
            continue;
        if (tArrival < 0)
            tArrival = steady();
        arrivals.push_back(Arrival{channel.iChannel, tArrival, channel.capture.reading(),
                                   channel.capture.kind(), channel.capture.spoilt()});
        ++iCompleted;
    }
    plan.afterRead(i, tNow, look, n, iCompleted, channel.capture.collected());
    touched.push_back(i);
}

// Trying once a second costs next to nothing.
void PortReaders::Impl::reopenGone()
{
    if (nGone == 0)
        return;
    for (std::size_t i = 0; i < channels.size(); ++i) {
        Channel& channel = channels[i];
        if (!channel.bGone || tNow - channel.tLastReopen < REOPEN_US)
            continue;
        channel.tLastReopen = tNow;
        reopenMeterPort(*channel.pPort, channel.capture.line());
        channel.capture.reset();
        attach(i);
        setGone(channel, channel.iFd < 0);
        if (!channel.bGone) {
            plan.restart(i);
            touched.push_back(i);
        }
    }
}

Micros PortReaders::Impl::nextReopen() const
{
    Micros tNext = tNow + PortReaders::WAIT_MS * US_PER_MS;
    if (nGone == 0)
        return tNext;
    for (const Channel& channel : channels)
        if (channel.bGone)
            tNext = std::min(tNext, channel.tLastReopen + REOPEN_US);
    return tNext;
}

// Bytes the ports kept while the program stood still: none of them may
// turn up as a reading of now.
void PortReaders::Impl::discardAll()
{
    for (std::size_t i = 0; i < channels.size(); ++i) {
        Channel& channel = channels[i];
        if (channel.bGone)
            continue;
        channel.capture.reset();
        channel.pPort->discardInput();
        plan.restart(i);
        touched.push_back(i);
    }
}

PortReaders::PortReaders(const std::vector<PortToRead>& ports, FrameBoard& board, ClockFn steady)
    : pImpl(std::make_unique<Impl>(ports, board, steady))
{
}

PortReaders::~PortReaders() = default;
