#include "readplan.h"

#include <algorithm>

void ReadPlan::setWatch(Channel& channel, Watch watch)
{
    nAtMoment += watch == AT_MOMENT;
    nAtMoment -= channel.watch == AT_MOMENT;
    channel.watch = watch;
}

void ReadPlan::afterRead(std::size_t i, Micros tNow, FramePace::Look look, int iNew,
                         int iCompleted, int iCollected)
{
    Channel& channel = channels[i];
    const FramePace::Next next = channel.pace.afterRead(tNow, look, iNew, iCompleted, iCollected);
    switch (next.wait) {
    case FramePace::READ_AT:
        setWatch(channel, AT_MOMENT);
        channel.tRead = next.tRead;
        break;
    case FramePace::SEE:
        setWatch(channel, SEE);
        break;
    case FramePace::WAIT:
        setWatch(channel, GATHER);
        break;
    }
}

void ReadPlan::restart(std::size_t i)
{
    channels[i].pace.reset();
    setWatch(channels[i], SEE);
}

FramePace::Look ReadPlan::lookOf(std::size_t i, bool bWoke) const
{
    switch (channels[i].watch) {
    case AT_MOMENT:
        return FramePace::AT_MOMENT;
    case SEE:
        return FramePace::SEEN;
    default:
        // Bytes that woke the reader came just now: the ports to gather
        // wake it as soon as any of them has bytes.
        return bWoke ? FramePace::SEEN : FramePace::FOUND;
    }
}

void ReadPlan::due(Micros tNow, std::vector<std::size_t>& channelsDue) const
{
    channelsDue.clear();
    if (nAtMoment == 0)
        return;
    for (std::size_t i = 0; i < channels.size(); ++i)
        if (channels[i].watch == AT_MOMENT && channels[i].tRead <= tNow)
            channelsDue.push_back(i);
}

void ReadPlan::gathered(Micros tNow, bool bWoke, bool bFound)
{
    if (bWoke) {
        // A second wake-up within a step: many ports are busy, and are
        // looked at on the grid from now on.
        bGatherAwake = tNow - tLastGatherWake >= GATHER_US;
        tLastGatherWake = tNow;
    } else {
        // A look that finds nothing: the ports have fallen quiet, and may
        // wake the reader again.
        bGatherAwake = !bFound;
    }
    tNextLook = bGatherAwake ? 0 : onGrid(tNow + 1);
}

Micros ReadPlan::deadline(Micros tLimit) const
{
    Micros tDeadline = tLimit;
    if (tNextLook != 0)
        tDeadline = std::min(tDeadline, tNextLook);
    if (nAtMoment == 0)
        return tDeadline;
    for (const Channel& channel : channels)
        if (channel.watch == AT_MOMENT)
            tDeadline = std::min(tDeadline, onGrid(channel.tRead));
    return tDeadline;
}
