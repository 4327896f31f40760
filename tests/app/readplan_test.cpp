// The reader's schedule over many ports, run against meters whose bytes
// reach their ports as the simulator hands them on (byte by byte, in
// pieces, whole frames, several at once, late at random), on a clock of
// the test's own: every frame is read, soon after it is there, and the
// wake-ups and reads it costs depend on the frames, not on the pieces.

#include "handover.h"
#include "readplan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr int FRAME = FramePace::FRAME_SIZE;
constexpr double BYTE_S = 10.0 / 2400;
constexpr Micros FRAME_US = 58333;
// A wait comes back this much after what ended it.
constexpr Micros WAKE_LATENCY_US = 60;
constexpr Micros NEVER = std::numeric_limits<Micros>::max();

// One meter's port: what the handover wrote to it and when, and what the
// reader has taken.
struct SimulatedPort {
    std::vector<Micros> writeAt;      // moments of the writes
    std::vector<long> bytesBy;        // bytes written by then, in all
    std::vector<Micros> frameThere;   // frame k whole on the port
    std::size_t iWrite = 0;           // writes the reader may have seen
    long iTaken = 0;

    long writtenBy(Micros t)
    {
        while (iWrite < writeAt.size() && writeAt[iWrite] <= t)
            ++iWrite;
        return iWrite == 0 ? 0 : bytesBy[iWrite - 1];
    }
    // When the port next has bytes the reader has not taken, from t on.
    Micros readyAt(Micros t)
    {
        if (writtenBy(t) > iTaken)
            return t;
        return iWrite < writeAt.size() ? writeAt[iWrite] : NEVER;
    }
};

struct Arrival {
    const char* sCase;
    HandoverOptions handover;
};

SimulatedPort playMeter(const Arrival& arrival, double dPeriod, double tStart, double tEnd,
                        unsigned iSeed)
{
    SimulatedPort port;
    Handover handover(arrival.handover, iSeed);
    long nWritten = 0;
    long nCarried = 0;
    std::vector<long> frameEnds;  // bytes carried by each frame's end
    for (double tFrame = tStart; tFrame < tEnd; tFrame += dPeriod) {
        handover.carry(FRAME, tFrame, BYTE_S);
        nCarried += FRAME;
        frameEnds.push_back(nCarried);
        const double tNextFrame = tFrame + dPeriod < tEnd ? tFrame + dPeriod : INFINITY;
        std::size_t n = 0;
        double tAt = 0;
        while (handover.nextWrite(tNextFrame, n, tAt) && tAt <= tNextFrame) {
            handover.wrote();
            nWritten += static_cast<long>(n);
            port.writeAt.push_back(std::llround(tAt * 1e6));
            port.bytesBy.push_back(nWritten);
        }
    }
    std::size_t iWrite = 0;
    for (long iEnd : frameEnds) {
        while (port.bytesBy[iWrite] < iEnd)
            ++iWrite;
        port.frameThere.push_back(port.writeAt[iWrite]);
    }
    return port;
}

struct Cost {
    long nWakes = 0;  // waits that slept
    long nReads = 0;
    long nSeen = 0;  // reads of bytes that woke the reader
    long nFrames = 0;
    std::vector<Micros> lags;  // of each frame read: from whole on its port to read
};

// The reader's loop as PortReaders runs it, against the simulated ports,
// for tEnd microseconds; counts from tCountFrom on.
Cost runReader(std::vector<SimulatedPort>& ports, Micros tEnd, Micros tCountFrom)
{
    ReadPlan plan;
    for (std::size_t i = 0; i < ports.size(); ++i)
        plan.add(FramePace());
    Cost cost;
    Micros tNow = 0;
    std::vector<std::size_t> due;
    auto read = [&](std::size_t i, FramePace::Look look) {
        SimulatedPort& port = ports[i];
        const long iBefore = port.iTaken;
        port.iTaken = port.writtenBy(tNow);
        const long iCompleted = port.iTaken / FRAME - iBefore / FRAME;
        for (long k = iBefore / FRAME; k < port.iTaken / FRAME; ++k) {
            if (tNow >= tCountFrom) {
                cost.lags.push_back(tNow - port.frameThere[static_cast<std::size_t>(k)]);
                ++cost.nFrames;
            }
        }
        if (tNow >= tCountFrom) {
            ++cost.nReads;
            cost.nSeen += look == FramePace::SEEN;
        }
        plan.afterRead(i, tNow, look, static_cast<int>(port.iTaken - iBefore),
                       static_cast<int>(iCompleted), static_cast<int>(port.iTaken % FRAME));
    };
    while (tNow < tEnd) {
        // What ends the wait: its deadline, or bytes on a port waited on.
        Micros tWake = plan.deadline(tNow + 1000000);
        bool bByBytes = false;
        for (std::size_t i = 0; i < ports.size(); ++i) {
            const ReadPlan::Watch watch = plan.watch(i);
            if (watch == ReadPlan::SEE || (watch == ReadPlan::GATHER && plan.gatherAwake())) {
                const Micros tReady = ports[i].readyAt(tNow);
                if (tReady != NEVER && tReady + WAKE_LATENCY_US <= tWake) {
                    tWake = tReady + WAKE_LATENCY_US;
                    bByBytes = true;
                }
            }
        }
        if (!bByBytes)
            tWake += WAKE_LATENCY_US;
        if (tWake > tNow && tWake >= tCountFrom)
            ++cost.nWakes;
        tNow = std::max(tNow, tWake);

        bool bGatherWoke = false;
        const bool bGatherAwake = plan.gatherAwake();
        for (std::size_t i = 0; i < ports.size(); ++i) {
            if (plan.watch(i) == ReadPlan::SEE && ports[i].readyAt(tNow) == tNow)
                read(i, FramePace::SEEN);
            else if (bGatherAwake && plan.watch(i) == ReadPlan::GATHER && ports[i].readyAt(tNow) == tNow)
                bGatherWoke = true;
        }
        if (bGatherWoke || plan.lookDue(tNow)) {
            bool bFound = false;
            for (std::size_t i = 0; i < ports.size(); ++i) {
                if (plan.watch(i) == ReadPlan::GATHER && ports[i].readyAt(tNow) == tNow) {
                    read(i, plan.lookOf(i, bGatherWoke));
                    bFound = true;
                }
            }
            plan.gathered(tNow, bGatherWoke, bFound);
        }
        plan.due(tNow, due);
        for (std::size_t i : due)
            read(i, FramePace::AT_MOMENT);
    }
    return cost;
}

Micros percentile(std::vector<Micros> values, double dShare)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(dShare * static_cast<double>(values.size() - 1))];
}

const Arrival ARRIVALS[] = {
    {"byte by byte", {}},
    {"pieces of 4", {4, 4}},
    {"pieces of 3 to 7", {3, 7}},
    {"pieces of 7", {7, 7}},
    {"whole frames", {1, 1, 1}},
    {"three frames at once", {1, 1, 3}},
    {"whole frames up to 5 ms late", {1, 1, 1, 0.005}},
    {"pieces of 3 to 7 up to 3 ms late", {3, 7, 0, 0.003}},
};

}  // namespace

// Many meters at the line's limit, their frames spread over the period:
// the wake-ups of the grid and a read or two a frame, however the bytes
// come, and each frame read within a step or so of being there.
TEST(ReadPlan, ManyMetersCostTheGridWhateverTheArrival)
{
    const double SECONDS = 8;
    const Micros COUNT_FROM = 3000000;  // after the paces are learnt
    for (const int nMeters : {64, 254}) {
        for (const Arrival& arrival : ARRIVALS) {
            std::vector<SimulatedPort> ports;
            for (int m = 0; m < nMeters; ++m)
                ports.push_back(playMeter(arrival, FRAME * BYTE_S,
                                          0.1 + FRAME * BYTE_S * m / nMeters, SECONDS,
                                          static_cast<unsigned>(m + 1)));
            const Cost cost = runReader(ports, static_cast<Micros>(SECONDS * 1e6), COUNT_FROM);
            const double dSeconds = SECONDS - COUNT_FROM / 1e6;
            const double dWakesPerSecond = cost.nWakes / dSeconds;
            const double dReadsPerFrame = static_cast<double>(cost.nReads) / cost.nFrames;
            SCOPED_TRACE(std::string(arrival.sCase) + ", " + std::to_string(nMeters) + " meters: " +
                         std::to_string(dWakesPerSecond) + " wake-ups a second, " +
                         std::to_string(cost.nSeen / dSeconds) + " of them seeing bytes come, " +
                         std::to_string(dReadsPerFrame) + " reads a frame");
            EXPECT_NEAR(cost.nFrames, nMeters * dSeconds / (FRAME * BYTE_S), nMeters * 2);
            // The grid's 400 a second, and a few to see where frames end.
            EXPECT_LE(dWakesPerSecond, 1.45e6 / ReadPlan::GATHER_US);
            EXPECT_LE(dReadsPerFrame, 2.0);
            if (arrival.handover.iBurst <= 1) {
                EXPECT_LE(percentile(cost.lags, 0.99), ReadPlan::GATHER_US + 1500);
            }
            EXPECT_LE(percentile(cost.lags, 1.0), FRAME_US);
        }
    }
}

// A single meter: a wake-up a frame at a meter's own pace, whether its
// bytes come one by one, in pieces or whole; at the line's limit a piece
// that carries a frame's end and the next one's start costs a second.
TEST(ReadPlan, OneMeterWakesOnceAFrame)
{
    for (const double dRate : {3.0, 1 / (FRAME * BYTE_S)}) {
        for (const Arrival& arrival : ARRIVALS) {
            const double SECONDS = 60;
            std::vector<SimulatedPort> ports{playMeter(arrival, 1 / dRate, 0.1, SECONDS, 1)};
            const Cost cost = runReader(ports, static_cast<Micros>(SECONDS * 1e6), 5000000);
            const double dWakesPerWrite =
                static_cast<double>(cost.nWakes) / cost.nFrames * std::max(1, arrival.handover.iBurst);
            SCOPED_TRACE(std::string(arrival.sCase) + ", " + std::to_string(dRate) + " a second: " +
                         std::to_string(dWakesPerWrite) + " wake-ups a write");
            EXPECT_LE(dWakesPerWrite, dRate < 10 ? 1.1 : 2.0);
            EXPECT_LE(percentile(cost.lags, 0.99),
                      ReadPlan::GATHER_US + 1000 + static_cast<Micros>(arrival.handover.dJitter * 1e6));
        }
    }
}
