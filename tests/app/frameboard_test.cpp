// When a posted frame wakes the loop: the loop sleeps through frames it
// does not need one by one, and wakes for the one that may make a line.

#include "frameboard.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr char N = WakeWishes::NOT;
constexpr char F = WakeWishes::ON_FRAME;
constexpr char A = WakeWishes::WITH_ALL;

}  // namespace

TEST(FrameBoardTest, WakesOnlyForAFrameThatMayMakeALine)
{
    const struct {
        const char* sCase;
        bool bEveryFrame;
        std::vector<char> wishes;
        std::vector<std::size_t> posts;
        std::vector<int> wakesAfter;  // wakes counted after each post
    } cases[] = {
        {"all together: the last one wakes", true, {A, A, A}, {0, 1, 2}, {0, 0, 1}},
        {"all together: a second frame wakes", true, {A, A, A}, {0, 0}, {0, 1}},
        {"a fresh meter's next frame wakes", true, {F, A, A}, {1, 0}, {0, 1}},
        {"frames not needed wait", false, {N, N}, {0, 1, 0}, {0, 0, 0}},
        {"a needed one wakes", false, {N, F}, {0, 1}, {0, 1}},
        {"without every frame the newest replaces", false, {A, A}, {0, 0, 1}, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sCase);
        int nWakes = 0;
        FrameBoard board(c.wishes.size(), [&nWakes] { ++nWakes; });
        board.wish(WakeWishes{c.bEveryFrame, c.wishes});
        for (std::size_t i = 0; i < c.posts.size(); ++i) {
            board.post(Arrival{c.posts[i], static_cast<Millis>(i), Reading(), MeterKind{}});
            EXPECT_EQ(nWakes, c.wakesAfter[i]) << "after post " << i;
        }
        EXPECT_EQ(board.take().size(), c.bEveryFrame ? c.posts.size() : 2u);
    }
}

// Frames that came between the loop's take and its next wish are judged by
// the new wishes at once: none that would wake it is slept through.
TEST(FrameBoardTest, FramesAlreadyWaitingWakeAtTheWish)
{
    const struct {
        const char* sCase;
        std::vector<std::size_t> posted;
        std::vector<char> wishes;
        int nWakes;
    } cases[] = {
        {"all together, all there", {0, 1}, {A, A}, 1},
        {"all together, one missing", {0}, {A, A}, 0},
        {"all together, one there twice", {0, 0}, {A, A}, 1},
        {"a needed one there", {1}, {N, F}, 1},
        {"only ones not needed", {0}, {N, F}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sCase);
        int nWakes = 0;
        FrameBoard board(c.wishes.size(), [&nWakes] { ++nWakes; });
        board.wish(WakeWishes{true, std::vector<char>(c.wishes.size(), N)});
        for (std::size_t iChannel : c.posted)
            board.post(Arrival{iChannel, 0, Reading(), MeterKind{}});
        board.wish(WakeWishes{true, c.wishes});
        EXPECT_EQ(nWakes, c.nWakes);
    }
}
