/*
 * Passes decoded frames from the reader threads to the loop through a queue for each channel,
 * under one mutex. post() queues a frame, drops what it replaces and decides by the loop's last
 * wishes whether to call wake. take() empties the queues, and the wish() after it counts anew
 * which channels still lack a frame. A pass counter and a condition variable let the loop wait
 * until a reader has come by.
 */
#include "frameboard.h"

#include <algorithm>
#include <chrono>

FrameBoard::FrameBoard(std::size_t nChannels, std::function<void()> wake)
    : waiting(nChannels), lost(nChannels), tallied(nChannels), wake(std::move(wake))
{
    wishes.channels.assign(nChannels, WakeWishes::ON_FRAME);
}

void FrameBoard::post(const Arrival& arrival)
{
    post(std::vector<Arrival>{arrival});
}

void FrameBoard::post(const std::vector<Arrival>& arrivals)
{
    bool bWake = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const Arrival& arrival : arrivals) {
            std::deque<Arrival>& queue = waiting[arrival.iChannel];
            tallied[arrival.iChannel].add(arrival.reading, arrival.nSpoilt);
            // Asked before older frames are dropped: a frame that only replaces another must not
            // count its channel down in nAllMissing a second time.
            const bool bFirst = queue.empty();
            if (!wishes.bEveryFrame) {
                while (!queue.empty() && sameLine(queue.back().tArrival, arrival.tArrival))
                    queue.pop_back();
            }
            if (queue.size() == MAX_WAITING) {
                queue.pop_front();
                ++lost[arrival.iChannel];
                bAnyLost = true;
            }
            queue.push_back(arrival);
            // wakesFor() stands first because it counts nAllMissing down; behind a bWake already
            // true it would be skipped.
            bWake = wakesFor(arrival.iChannel, bFirst, queue.size()) || bWake;
        }
        ++iPasses;
    }
    passed.notify_all();
    // Outside the lock, so that the callback, or the loop it wakes, can use the board at once.
    if (bWake)
        wake();
}

void FrameBoard::noteStop()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (std::deque<Arrival>& queue : waiting)
            queue.clear();
        bStopped = true;
        ++iPasses;
    }
    passed.notify_all();
    wake();
}

bool FrameBoard::takeStopped()
{
    std::lock_guard<std::mutex> lock(mutex);
    const bool b = bStopped;
    bStopped = false;
    return b;
}

std::vector<std::size_t> FrameBoard::takeLost()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!bAnyLost)
        return {};
    std::vector<std::size_t> taken(lost.size(), 0);
    taken.swap(lost);
    bAnyLost = false;
    return taken;
}

void FrameBoard::awaitReaders(int iTimeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex);
    const unsigned long long iBefore = iPasses;
    passed.wait_for(lock, std::chrono::milliseconds(iTimeoutMs),
                    [this, iBefore] { return bStopped || iPasses != iBefore; });
}

bool FrameBoard::sameLine(Millis tEarlier, Millis tLater) const
{
    if (wishes.tStep <= 0)
        return true;
    // A line shows what came up to its moment: its frames are those after
    // the line before.
    const auto lineOf = [this](Millis t) {
        // Rounds up, so a frame right on a line belongs to it: with tGrid 1000 and tStep 500, 1000
        // gives 0, 1001 and 1500 give 1, 1501 gives 2.
        return t <= wishes.tGrid ? 0 : (t - wishes.tGrid + wishes.tStep - 1) / wishes.tStep;
    };
    return lineOf(tEarlier) == lineOf(tLater);
}

std::size_t FrameBoard::roomOf(std::size_t iChannel) const
{
    if (iChannel < wishes.room.size())
        return wishes.room[iChannel];
    return wishes.channels[iChannel] == WakeWishes::WITH_ALL ? 1 : 0;
}

bool FrameBoard::wakesFor(std::size_t iChannel, bool bFirst, std::size_t nWaiting)
{
    switch (wishes.channels[iChannel]) {
    case WakeWishes::ON_FRAME:
        return nWaiting > roomOf(iChannel);
    case WakeWishes::WITH_ALL:
        if (!bFirst)
            return wishes.bEveryFrame && nWaiting > roomOf(iChannel);
        // The channel that brings the last missing frame wakes: with two missing, the first leaves
        // 1 and the second 0. The test for > 0 keeps the unsigned count from wrapping.
        return nAllMissing > 0 && --nAllMissing == 0;
    default:
        return false;
    }
}

void FrameBoard::wish(const WakeWishes& newWishes)
{
    bool bWake = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        wishes.bEveryFrame = newWishes.bEveryFrame;
        // Must hold a Wake for every channel, since the loop below and wakesFor() index it by
        // channel.
        wishes.channels = newWishes.channels;
        wishes.tGrid = newWishes.tGrid;
        wishes.tStep = newWishes.tStep;
        wishes.room = newWishes.room;
        nAllMissing = 0;
        bool bAnyAll = false;
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            const std::size_t nWaiting = waiting[i].size();
            if (wishes.channels[i] == WakeWishes::ON_FRAME && nWaiting > roomOf(i))
                bWake = true;
            if (wishes.channels[i] != WakeWishes::WITH_ALL)
                continue;
            bAnyAll = true;
            nAllMissing += nWaiting == 0;
            bWake = bWake || nWaiting > std::max<std::size_t>(roomOf(i), 1);
        }
        // Without bAnyAll, having no channel marked WITH_ALL would look like none missing and wake
        // every time.
        bWake = bWake || (bAnyAll && nAllMissing == 0);
    }
    if (bWake)
        wake();
}

std::vector<Arrival> FrameBoard::take()
{
    std::vector<Arrival> arrivals;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (std::deque<Arrival>& queue : waiting) {
            arrivals.insert(arrivals.end(), queue.begin(), queue.end());
            queue.clear();
        }
    }
    // Stable, so that frames with the same time stay in their channel's order; done after the lock
    // is released, so that no reader waits for the sorting.
    std::stable_sort(arrivals.begin(), arrivals.end(),
                     [](const Arrival& a, const Arrival& b) { return a.tArrival < b.tArrival; });
    return arrivals;
}

std::vector<ReadingTally> FrameBoard::tallies()
{
    std::lock_guard<std::mutex> lock(mutex);
    return tallied;
}
