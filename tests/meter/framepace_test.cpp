// The reading schedule against meters whose bytes come at known moments:
// a reader that does what FramePace says, and sees what would have come
// by then.

#include "framepace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

constexpr int FRAME = FramePace::FRAME_SIZE;

struct Meter {
    Micros tPeriod;           // from frame start to frame start
    double dByteUs = FramePace::BYTE_US;
    Micros tJitter = 0;       // each frame starts up to this much late
    int nFrames = 300;
    Micros tPauseAfter = -1;  // frames after this one come tPause later
    Micros tPause = 0;
    Micros tPeriodAfterPause = 0;
};

std::vector<Micros> byteTimes(const Meter& meter)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<Micros> jitter(0, meter.tJitter);
    std::vector<Micros> times;
    Micros tStart = 100000;
    Micros tPeriod = meter.tPeriod;
    for (int i = 0; i < meter.nFrames; ++i) {
        if (i == meter.tPauseAfter) {
            tStart += meter.tPause;
            tPeriod = meter.tPeriodAfterPause != 0 ? meter.tPeriodAfterPause : tPeriod;
        }
        const Micros tFrame = tStart + jitter(random);
        // A byte is there when its stop bit is.
        for (int b = 1; b <= FRAME; ++b)
            times.push_back(tFrame + static_cast<Micros>(b * meter.dByteUs));
        tStart += tPeriod;
    }
    return times;
}

struct Outcome {
    int nReads = 0;
    std::vector<Micros> lags;  // of each frame: from its last byte to its read
};

// A reader of one port: waits on it for a byte, or reads it at a moment.
Outcome readAll(const std::vector<Micros>& times)
{
    FramePace pace;
    Outcome outcome;
    std::size_t iRead = 0;
    Micros tNow = times.front();
    bool bWoken = true;
    while (iRead < times.size()) {
        const std::size_t iBefore = iRead;
        while (iRead < times.size() && times[iRead] <= tNow)
            ++iRead;
        ++outcome.nReads;
        const int iCompleted = static_cast<int>(iRead / FRAME - iBefore / FRAME);
        for (std::size_t f = iBefore / FRAME; f < iRead / FRAME; ++f)
            outcome.lags.push_back(tNow - times[f * FRAME + FRAME - 1]);
        const FramePace::Next next = pace.afterRead(tNow, static_cast<int>(iRead - iBefore),
                                                    iCompleted, static_cast<int>(iRead % FRAME),
                                                    bWoken);
        if (iRead == times.size())
            break;
        if (next.bWaitForByte) {
            tNow = std::max(tNow, times[iRead]);
        } else {
            EXPECT_GT(next.tRead, tNow);
            tNow = next.tRead;
        }
        bWoken = next.bWaitForByte;
    }
    return outcome;
}

}  // namespace

// Once the pace is learnt a frame costs about one read, and is read soon
// after its last byte, whatever the meter's period, its line's exact rate,
// its jitter, a pause, or a change of its pace. A meter that speeds up
// sends a frame or two before they are foretold; those are read late, but
// no later than the next frame's end, and the pace is learnt anew.
TEST(FramePaceTest, EachFrameIsReadOnceSoonAfterItsLastByte)
{
    const Micros FRAME_US = static_cast<Micros>(FRAME * FramePace::BYTE_US);
    const double BYTE_US = FramePace::BYTE_US;
    const struct {
        const char* sCase;
        Meter meter;
        double dReadsPerFrame;  // at most, after the first ten frames
        Micros tMaxLag;         // after the first ten frames, but for nLate of them
        int nLate;
    } cases[] = {
        {"3 frames a second", {333333}, 1.1, 600, 0},
        {"back to back at the line's limit", {FRAME_US}, 1.1, 600, 0},
        {"line 1 % slow", {FRAME_US * 101 / 100, BYTE_US * 1.01}, 1.1, 600, 0},
        {"line 1 % fast", {333333, BYTE_US * 0.99}, 1.1, 600, 0},
        {"frames starting up to 2 ms late", {333333, BYTE_US, 2000}, 1.6, 4000, 0},
        {"a pause of 3 s", {333333, BYTE_US, 0, 300, 100, 3000000}, 1.2, 600, 0},
        {"the pace halved after frame 100", {333333, BYTE_US, 0, 300, 100, 0, 666666}, 1.2, 600, 0},
        {"a third faster after frame 100", {500000, BYTE_US, 0, 300, 100, 0, 333333}, 1.2, 600, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sCase);
        const std::vector<Micros> times = byteTimes(c.meter);
        const Outcome outcome = readAll(times);
        ASSERT_EQ(outcome.lags.size(), static_cast<std::size_t>(c.meter.nFrames));
        // The first frames teach the pace, a frame at a time.
        EXPECT_LE(outcome.nReads, 40 + c.dReadsPerFrame * (c.meter.nFrames - 10));
        const auto lateOnes = std::count_if(outcome.lags.begin() + 10, outcome.lags.end(),
                                            [&c](Micros tLag) { return tLag > c.tMaxLag; });
        EXPECT_LE(lateOnes, c.nLate);
        const Micros tShortest = std::min(c.meter.tPeriod, c.meter.tPeriodAfterPause == 0
                                                               ? c.meter.tPeriod
                                                               : c.meter.tPeriodAfterPause);
        EXPECT_LE(*std::max_element(outcome.lags.begin(), outcome.lags.end()), tShortest + 1000);
    }
}
