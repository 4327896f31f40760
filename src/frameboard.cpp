/*
 * Hands frames from the posting side to the side that takes them, through one queue per channel
 * under a mutex. Posting calls wake when the current wishes ask for it. take() empties the queues
 * and returns their frames in order of arrival.
 */
#include "frameboard.h"

#include <algorithm>
#include <cstring>

FrameBoard::FrameBoard(std::size_t nChannels, std::function<void()> wake)
    : waiting(nChannels), wake(std::move(wake))
{
    // Until the first wish, a frame on any channel wakes.
    wishes.channels.assign(nChannels, 1);
}

void FrameBoard::post(std::size_t iChannel, const unsigned char* frame, Millis tArrival)
{
    Arrival arrival{iChannel, tArrival, {}};
    std::memcpy(arrival.frame.data(), frame, arrival.frame.size());
    post(std::vector<Arrival>{arrival});
}

void FrameBoard::post(const std::vector<Arrival>& arrivals)
{
    bool bWake = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const Arrival& arrival : arrivals) {
            std::deque<Arrival>& queue = waiting[arrival.iChannel];
            // Unless every frame is wanted, a newer frame replaces the one waiting; otherwise a
            // full queue loses its oldest.
            if (!wishes.bEveryFrame)
                queue.clear();
            else if (queue.size() == MAX_WAITING)
                queue.pop_front();
            queue.push_back(arrival);
            bWake = bWake || wishes.bEveryFrame || wishes.channels[arrival.iChannel] != 0;
        }
    }
    // Called after the lock is released, so wake may itself use the board without deadlock.
    if (bWake)
        wake();
}

void FrameBoard::wish(const WakeWishes& newWishes)
{
    std::lock_guard<std::mutex> lock(mutex);
    wishes.bEveryFrame = newWishes.bEveryFrame;
    wishes.channels = newWishes.channels;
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
    // Being stable, the sort keeps frames with equal times in channel order, and in posting order
    // within a channel.
    std::stable_sort(arrivals.begin(), arrivals.end(),
                     [](const Arrival& a, const Arrival& b) { return a.tArrival < b.tArrival; });
    return arrivals;
}
