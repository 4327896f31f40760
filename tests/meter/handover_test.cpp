// What the simulator hands a reader, and when: the writes the handover
// plans for a meter's line, byte by byte, in pieces, in whole frames,
// several frames at once, late at random.

#include "handover.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double BYTE = 10.0 / 2400;
constexpr std::size_t FRAME = 14;

struct Write {
    std::size_t n;
    double tAt;
};

// nFrames frames of 14 bytes, one every dPeriod seconds from 0, as the
// simulator carries them: each frame when it begins, each write taken
// before the next frame begins when it is due by then.
std::vector<Write> plan(const HandoverOptions& options, int nFrames, double dPeriod)
{
    Handover handover(options, 5);
    std::vector<Write> writes;
    for (int k = 0; k < nFrames; ++k) {
        handover.carry(FRAME, k * dPeriod, BYTE);
        const double tNextFrame = k + 1 < nFrames ? (k + 1) * dPeriod : INFINITY;
        Write write{};
        while (handover.nextWrite(tNextFrame, write.n, write.tAt) && write.tAt <= tNextFrame) {
            writes.push_back(write);
            handover.wrote();
        }
    }
    EXPECT_EQ(handover.pending(), 0u);
    return writes;
}

// When the k-th byte of the line (from 0) is carried.
double carried(std::size_t k, double dPeriod)
{
    return static_cast<double>(k / FRAME) * dPeriod + static_cast<double>(k % FRAME) * BYTE;
}

}  // namespace

TEST(Handover, WritesAsTheArrivalAsks)
{
    const double MAX = FRAME * BYTE;  // frames back to back
    const double SLOW = 1.0 / 3;
    const struct {
        const char* sCase;
        HandoverOptions options;
        double dPeriod;
        std::vector<std::size_t> sizes;  // of the first writes; the rest alike
        bool bFrameEnds;                 // every frame ends a write
    } cases[] = {
        {"byte by byte", {}, MAX, {1, 1, 1, 1}, true},
        {"pieces of 4, across frame ends", {4, 4}, MAX, {4, 4, 4, 4, 4, 4, 4}, false},
        {"pieces of 4, a quiet line hands on the rest", {4, 4}, SLOW, {4, 4, 4, 2, 4, 4, 4, 2}, true},
        {"pieces of 7 make two a frame", {7, 7}, MAX, {7, 7, 7, 7}, true},
        {"whole frames", {1, 1, 1}, MAX, {14, 14, 14}, true},
        {"three frames at once", {1, 1, 3}, MAX, {42, 42}, true},
        {"three frames at once at 3 a second", {1, 1, 3}, SLOW, {42, 42}, true},
        {"pieces of 3 to 7 bytes", {3, 7}, MAX, {}, false},
        {"whole frames up to 20 ms late", {1, 1, 1, 0.020}, MAX, {14, 14, 14}, true},
        {"pieces of 5 up to 3 ms late", {5, 5, 0, 0.003}, MAX, {5, 5, 5, 5}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sCase);
        const int nFrames = 30;
        const std::vector<Write> writes = plan(c.options, nFrames, c.dPeriod);
        std::size_t nDone = 0;
        std::size_t nFrameEnds = 0;  // writes that end with a frame
        double tLast = -1;
        for (std::size_t i = 0; i < writes.size(); ++i) {
            const Write& w = writes[i];
            if (i < c.sizes.size()) {
                EXPECT_EQ(w.n, c.sizes[i]) << "write " << i;
            }
            nDone += w.n;
            // Only a line falling quiet cuts a piece short.
            if (c.options.iBurst == 0) {
                EXPECT_LE(w.n, static_cast<std::size_t>(c.options.iChunkMax)) << "write " << i;
                if (nDone % FRAME != 0) {
                    EXPECT_GE(w.n, static_cast<std::size_t>(c.options.iChunkMin)) << "write " << i;
                }
            }
            nFrameEnds += nDone % FRAME == 0;
            // Out when its last byte is there, late by no more than the
            // jitter, and never before the write before it.
            const double tDue = carried(nDone - 1, c.dPeriod);
            EXPECT_GE(w.tAt, tDue - 1e-9) << "write " << i;
            EXPECT_LE(w.tAt, std::max(tDue, tLast) + c.options.dJitter + 1e-9) << "write " << i;
            EXPECT_GE(w.tAt, tLast) << "write " << i;
            tLast = w.tAt;
        }
        EXPECT_EQ(nDone, nFrames * FRAME);
        // No frame's end waits for the next frame's bytes, unless a
        // piece goes on in the next frame.
        const int nPerWrite = c.options.iBurst > 0 ? c.options.iBurst : 1;
        if (c.bFrameEnds) {
            EXPECT_EQ(nFrameEnds, static_cast<std::size_t>(nFrames / nPerWrite));
        }
    }
}

// A meter that falls silent hands on the frames of a burst it began; a
// piece waiting for the next frame goes out once no frame is coming.
TEST(Handover, SilenceHandsOnWhatIsLeft)
{
    Handover burst({1, 1, 3}, 1);
    burst.carry(FRAME, 0, BYTE);
    burst.carry(FRAME, FRAME * BYTE, BYTE);
    std::size_t n = 0;
    double tAt = 0;
    EXPECT_FALSE(burst.nextWrite(2 * FRAME * BYTE, n, tAt));
    ASSERT_TRUE(burst.nextWrite(INFINITY, n, tAt));
    EXPECT_EQ(n, 2 * FRAME);
    EXPECT_DOUBLE_EQ(tAt, (2 * FRAME - 1) * BYTE);

    Handover pieces({5, 5}, 1);
    pieces.carry(FRAME, 0, BYTE);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(pieces.nextWrite(FRAME * BYTE, n, tAt));
        EXPECT_EQ(n, 5u);
        pieces.wrote();
    }
    EXPECT_FALSE(pieces.nextWrite(FRAME * BYTE, n, tAt));
    ASSERT_TRUE(pieces.nextWrite(INFINITY, n, tAt));
    EXPECT_EQ(n, 4u);
    EXPECT_DOUBLE_EQ(tAt, (FRAME - 1) * BYTE);
}
