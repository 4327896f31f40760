#include "frameboard.h"

#include <algorithm>
#include <cstring>

FrameBoard::FrameBoard(std::size_t nChannels, std::function<void()> wake)
    : waiting(nChannels), wake(std::move(wake))
{
    wishes.channels.assign(nChannels, 1);
}

void FrameBoard::post(std::size_t iChannel, const unsigned char* frame, Millis tArrival)
{
    Arrival arrival{iChannel, tArrival, {}};
    std::memcpy(arrival.frame.data(), frame, arrival.frame.size());
    bool bWake;
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::deque<Arrival>& queue = waiting[iChannel];
        if (!wishes.bEveryFrame)
            queue.clear();
        else if (queue.size() == MAX_WAITING)
            queue.pop_front();
        queue.push_back(arrival);
        bWake = wishes.bEveryFrame || wishes.channels[iChannel] != 0;
    }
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
    std::stable_sort(arrivals.begin(), arrivals.end(),
                     [](const Arrival& a, const Arrival& b) { return a.tArrival < b.tArrival; });
    return arrivals;
}
