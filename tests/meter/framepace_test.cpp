// The reading schedule against a meter whose bytes reach its port at known
// moments: a reader of that one port that does what FramePace says, and
// finds what has come by then.

#include "framepace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

constexpr int FRAME = FramePace::FRAME_SIZE;
// The reader looks at the ports it waits on without seeing them on a grid
// of this step, as a reader busy with many ports does.
constexpr Micros GRID_US = 2500;

struct Meter {
    Micros tPeriod;           // from frame start to frame start
    double dByteUs = FramePace::BYTE_US;
    Micros tJitter = 0;       // each frame starts up to this much late
    int nFrames = 300;
    int iPauseAfter = -1;     // frames after this one come tPause later
    Micros tPause = 0;
    Micros tPeriodAfterPause = 0;
    // The port gets the bytes in pieces of this many, a piece when its
    // last byte has come (a frame's end cuts a piece when the line falls
    // quiet after it); 0: each frame whole. With iChunkMax, pieces of
    // iChunk to iChunkMax bytes at random, as a USB adapter's timer cuts
    // them.
    int iChunk = 1;
    int iChunkMax = 0;
    // Each piece reaches the port up to this much late, at random and in
    // order, as over a network.
    Micros tPieceJitter = 0;
};

// When each byte is on the port.
std::vector<Micros> byteTimes(const Meter& meter)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<Micros> jitter(0, meter.tJitter);
    std::vector<Micros> times;
    std::vector<bool> quietAfter;  // the line falls quiet after this byte
    Micros tStart = 100000;
    Micros tPeriod = meter.tPeriod;
    const Micros tFrameUs = static_cast<Micros>(FRAME * meter.dByteUs);
    for (int i = 0; i < meter.nFrames; ++i) {
        if (i == meter.iPauseAfter) {
            tStart += meter.tPause;
            tPeriod = meter.tPeriodAfterPause != 0 ? meter.tPeriodAfterPause : tPeriod;
        }
        const Micros tFrame = tStart + jitter(random);
        // A byte is there when its stop bit is.
        for (int b = 1; b <= FRAME; ++b) {
            times.push_back(tFrame + static_cast<Micros>(b * meter.dByteUs));
            quietAfter.push_back(b == FRAME && (tPeriod > tFrameUs + 100 || meter.tJitter > 0));
        }
        tStart += tPeriod;
    }
    if (meter.iChunk == 0) {
        for (std::size_t i = 0; i < times.size(); ++i)
            times[i] = times[i / FRAME * FRAME + FRAME - 1];
    } else {
        std::uniform_int_distribution<int> chunk(meter.iChunk, std::max(meter.iChunk, meter.iChunkMax));
        std::uniform_int_distribution<Micros> pieceJitter(0, meter.tPieceJitter);
        Micros tLastPiece = 0;
        std::size_t iPiece = 0;
        int iChunk = chunk(random);
        for (std::size_t i = 0; i < times.size(); ++i) {
            const bool bEnd = i + 1 - iPiece == static_cast<std::size_t>(iChunk) ||
                              quietAfter[i] || i + 1 == times.size();
            if (!bEnd)
                continue;
            times[i] = std::max(times[i] + pieceJitter(random), tLastPiece);
            tLastPiece = times[i];
            for (std::size_t k = iPiece; k < i; ++k)
                times[k] = times[i];
            iPiece = i + 1;
            iChunk = chunk(random);
        }
    }
    return times;
}

struct Outcome {
    int nReads = 0;
    int nSeen = 0;             // reads after a wait that saw the bytes come
    std::vector<Micros> lags;  // of each frame: from whole on the port to its read
};

// A reader of one port: reads it at a moment, waits to see its bytes, or
// finds them at its next look on the grid.
Outcome readAll(const std::vector<Micros>& times)
{
    FramePace pace;
    Outcome outcome;
    std::size_t iRead = 0;
    Micros tNow = times.front();
    FramePace::Look look = FramePace::SEEN;
    while (iRead < times.size()) {
        const std::size_t iBefore = iRead;
        while (iRead < times.size() && times[iRead] <= tNow)
            ++iRead;
        ++outcome.nReads;
        outcome.nSeen += look == FramePace::SEEN;
        const int iCompleted = static_cast<int>(iRead / FRAME - iBefore / FRAME);
        for (std::size_t f = iBefore / FRAME; f < iRead / FRAME; ++f)
            outcome.lags.push_back(tNow - times[f * FRAME + FRAME - 1]);
        const FramePace::Next next = pace.afterRead(tNow, look, static_cast<int>(iRead - iBefore),
                                                    iCompleted, static_cast<int>(iRead % FRAME));
        if (iRead == times.size())
            break;
        switch (next.wait) {
        case FramePace::SEE:
            tNow = std::max(tNow, times[iRead]);
            look = FramePace::SEEN;
            break;
        case FramePace::WAIT:
            tNow = (std::max(tNow, times[iRead]) / GRID_US + 1) * GRID_US;
            look = FramePace::FOUND;
            break;
        case FramePace::READ_AT:
            EXPECT_GT(next.tRead, tNow);
            tNow = next.tRead;
            look = FramePace::AT_MOMENT;
            break;
        }
    }
    return outcome;
}

}  // namespace

// Once the pace is learnt a frame costs about one read, and is read soon
// after it is whole on the port, whatever the meter's period, its line's
// exact rate, its jitter, a pause, a change of its pace, or the pieces its
// bytes come in. A meter that speeds up sends a frame or two before they
// are foretold; those are read late, but no later than the next frame's
// end, and the pace is learnt anew. Frames that come whole are waited for.
TEST(FramePaceTest, EachFrameIsReadOnceSoonAfterItIsThere)
{
    const Micros FRAME_US = static_cast<Micros>(FRAME * FramePace::BYTE_US);
    const double BYTE_US = FramePace::BYTE_US;
    const struct {
        const char* sCase;
        Meter meter;
        double dReadsPerFrame;  // at most, after the first ten frames
        Micros tMaxLag;         // after the first ten frames, but for nLate of them
        int nLate;
        int nSeen;              // reads that saw bytes come, at most
    } cases[] = {
        {"3 frames a second", {333333}, 1.1, 600, 0, 30},
        {"back to back at the line's limit", {FRAME_US}, 1.1, 600, 0, 30},
        {"line 1 % slow", {FRAME_US * 101 / 100, BYTE_US * 1.01}, 1.1, 600, 0, 30},
        {"line 1 % fast", {333333, BYTE_US * 0.99}, 1.1, 600, 0, 30},
        {"frames starting up to 2 ms late", {333333, BYTE_US, 2000}, 1.7, 4000, 0, 60},
        {"a pause of 3 s", {333333, BYTE_US, 0, 300, 100, 3000000}, 1.2, 600, 1, 40},
        {"the pace halved after frame 100", {333333, BYTE_US, 0, 300, 100, 0, 666666}, 1.2, 600, 1, 40},
        {"a third faster after frame 100", {500000, BYTE_US, 0, 300, 100, 0, 333333}, 1.2, 600, 2, 40},
        {"pieces of 4 at 3 frames a second", {333333, BYTE_US, 0, 300, -1, 0, 0, 4}, 1.1, 600, 0, 40},
        {"pieces of 5 at the line's limit", {FRAME_US, BYTE_US, 0, 300, -1, 0, 0, 5}, 2.0, 600, 200, 60},
        {"pieces of 7 at the line's limit", {FRAME_US, BYTE_US, 0, 300, -1, 0, 0, 7}, 1.1, 600, 0, 40},
        {"pieces of 3 to 7 at the line's limit", {FRAME_US, BYTE_US, 0, 300, -1, 0, 0, 3, 7}, 2.0, 600, 200, 60},
        {"pieces of 3 to 7, up to 10 ms late", {FRAME_US, BYTE_US, 0, 300, -1, 0, 0, 3, 7, 10000}, 2.1, 600, 260, 60},
        {"whole frames", {FRAME_US, BYTE_US, 0, 300, -1, 0, 0, 0}, 1.0, GRID_US, 0, 1},
        {"whole frames up to 5 ms late", {333333, BYTE_US, 5000, 300, -1, 0, 0, 0}, 1.0, GRID_US, 0, 1},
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
        // Seeing bytes come costs a wake-up of its own with many ports: it
        // is for learning and checking the pace.
        EXPECT_LE(outcome.nSeen, c.nSeen);
        const Micros tShortest = std::min(c.meter.tPeriod, c.meter.tPeriodAfterPause == 0
                                                               ? c.meter.tPeriod
                                                               : c.meter.tPeriodAfterPause);
        EXPECT_LE(*std::max_element(outcome.lags.begin(), outcome.lags.end()), tShortest + 1000);
    }
}

// How the bytes come is told by what a wait brings: frames whole from their
// first byte on, or a frame begun.
TEST(FramePaceTest, FramesThatComeWholeAreWaitedFor)
{
    FramePace pace;
    EXPECT_EQ(pace.afterRead(1000, FramePace::SEEN, FRAME, 1, 0).wait, FramePace::WAIT);
    EXPECT_TRUE(pace.comesWhole());
    EXPECT_EQ(pace.afterRead(60000, FramePace::FOUND, 2 * FRAME, 2, 0).wait, FramePace::WAIT);
    // Pieces: a frame begun is seen to its end, to learn the pace.
    EXPECT_EQ(pace.afterRead(120000, FramePace::SEEN, 5, 0, 5).wait, FramePace::SEE);
    EXPECT_FALSE(pace.comesWhole());
}
