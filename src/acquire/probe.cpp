#include "probe.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "clocks.h"
#include "frameboard.h"
#include "keyboard.h"
#include "portreader.h"

namespace {

constexpr Millis TICK_MS = 100;

// The kinds grouped by the line they are read at, in the table's order.
std::vector<std::vector<MeterKind>> byLine(const std::vector<MeterKind>& kinds)
{
    std::vector<std::vector<MeterKind>> groups;
    for (const MeterKind& kind : kinds) {
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& group) {
            return group.front().pProtocol->line.sameFraming(kind.pProtocol->line);
        });
        if (it == groups.end())
            groups.push_back({kind});
        else
            it->push_back(kind);
    }
    return groups;
}

// The frames the readers post wake the waiting thread.
class Waker {
public:
    void wake()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            bWoken = true;
        }
        cv.notify_one();
    }
    void waitUntil(Millis tDeadline)
    {
        std::unique_lock<std::mutex> lock(mutex);
        const Millis tLeft = std::max<Millis>(tDeadline - steadyClock(), 0);
        cv.wait_for(lock, std::chrono::milliseconds(tLeft), [this] { return bWoken; });
        bWoken = false;
    }

private:
    std::mutex mutex;
    std::condition_variable cv;
    bool bWoken = false;
};

}  // namespace

std::vector<ProbeFind> probePorts(const std::vector<ComPort*>& ports,
                                  const std::vector<MeterKind>& kinds,
                                  const std::function<void()>& tick)
{
    std::vector<ProbeFind> finds(ports.size());
    const std::vector<std::vector<MeterKind>> groups = byLine(kinds);
    if (groups.empty())
        return finds;
    const Millis tShare = PROBE_TIME_MS / static_cast<Millis>(groups.size());
    std::size_t nLeft = ports.size();
    for (const std::vector<MeterKind>& group : groups) {
        if (nLeft == 0 || stopSignal() != 0)
            break;
        // Counted from before the line is set: setting up is part of the wait.
        const Millis tEnd = steadyClock() + tShare;
        std::vector<PortToRead> toRead(ports.size(), PortToRead{nullptr, {}});
        for (std::size_t i = 0; i < ports.size(); ++i) {
            if (finds[i].bFound)
                continue;
            // A port that refuses the line (a pseudo-terminal refuses
            // parity) is read all the same: the bytes of a meter on it
            // still come as they were sent.
            ports[i]->init(group.front().pProtocol->line);
            toRead[i] = PortToRead{ports[i], group};
        }
        Waker waker;
        FrameBoard board(ports.size(), [&waker] { waker.wake(); });
        {
            PortReaders readers(toRead, board, steadyClock);
            for (Millis tNow = steadyClock(); tNow < tEnd && nLeft > 0 && stopSignal() == 0;
                 tNow = steadyClock()) {
                waker.waitUntil(std::min(tEnd, tNow + TICK_MS));
                for (const Arrival& arrival : board.take()) {
                    ProbeFind& find = finds[arrival.iChannel];
                    if (find.bFound)
                        continue;
                    find = ProbeFind{true, arrival.kind, arrival.reading};
                    --nLeft;
                }
                tick();
            }
        }
        // A reader that ends cancels its port's waits; the next reader of
        // the port, at another line or for the run, must be able to wait.
        for (const PortToRead& port : toRead)
            if (port.pPort)
                port.pPort->allowWaits();
    }
    return finds;
}
