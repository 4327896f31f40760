// When a posted frame wakes the loop: the loop sleeps through frames it
// does not need one by one, and wakes for the one that may make a line.

#include "frameboard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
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
        std::vector<std::size_t> room = {};
    } cases[] = {
        {"all together: the last one wakes", true, {A, A, A}, {0, 1, 2}, {0, 0, 1}},
        {"all together: a second frame wakes", true, {A, A, A}, {0, 0}, {0, 1}},
        {"a fresh meter's next frame wakes", true, {F, A, A}, {1, 0}, {0, 1}},
        {"frames not needed wait", false, {N, N}, {0, 1, 0}, {0, 0, 0}},
        {"a needed one wakes", false, {N, F}, {0, 1}, {0, 1}},
        {"without every frame the newest replaces", false, {A, A}, {0, 0, 1}, {0, 0, 1}},
        // Frames that come several at once, which the loop holds for lines
        // of their own: the one beyond the room wakes.
        {"frames within their room wait", true, {F, A}, {0, 0, 0, 1, 1, 1, 1}, {0, 0, 1, 2, 2, 2, 3},
         {2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sCase);
        int nWakes = 0;
        FrameBoard board(c.wishes.size(), [&nWakes] { ++nWakes; });
        WakeWishes wishes{c.bEveryFrame, c.wishes};
        wishes.room = c.room;
        board.wish(wishes);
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

// A loop held up longer than the queue holds loses the oldest frames of a
// meter, and the board counts them for it to say; frames it need not see
// one by one are replaced, not lost.
TEST(FrameBoardTest, CountsTheFramesAFullQueueLetsGo)
{
    FrameBoard board(2, [] {});
    board.wish(WakeWishes{true, {N, N}});
    for (std::size_t i = 0; i < FrameBoard::MAX_WAITING + 7; ++i)
        board.post(Arrival{1, static_cast<Millis>(i), Reading(), MeterKind{}});
    const std::vector<Arrival> taken = board.take();
    ASSERT_EQ(taken.size(), FrameBoard::MAX_WAITING);
    EXPECT_EQ(taken.front().tArrival, 7);
    EXPECT_EQ(board.takeLost(), (std::vector<std::size_t>{0, 7}));
    EXPECT_TRUE(board.takeLost().empty());

    board.wish(WakeWishes{false, {N, N}});
    for (std::size_t i = 0; i < FrameBoard::MAX_WAITING + 7; ++i)
        board.post(Arrival{0, static_cast<Millis>(i), Reading(), MeterKind{}});
    EXPECT_EQ(board.take().size(), 1u);
    EXPECT_TRUE(board.takeLost().empty());
}

// On the grid a channel keeps its newest frame before each line: what a
// loop held up still needs to write the lines it owes, and no more.
TEST(FrameBoardTest, OnTheGridKeepsTheNewestFrameBeforeEachLine)
{
    FrameBoard board(1, [] {});
    WakeWishes wishes{false, {N}};
    wishes.tGrid = 1000;
    wishes.tStep = 1000;
    board.wish(wishes);
    for (Millis t : {500, 900, 1000, 1200, 1800, 2500})
        board.post(Arrival{0, t, Reading(), MeterKind{}});
    std::vector<Millis> kept;
    for (const Arrival& arrival : board.take())
        kept.push_back(arrival.tArrival);
    EXPECT_EQ(kept, (std::vector<Millis>{1000, 1800, 2500}));
    EXPECT_TRUE(board.takeLost().empty());
}

// A stop a reader saw drops what waits from before it, wakes the loop, and
// is told once; a loop that came back late learns of it before it takes
// anything, also when the reader sees it only after the loop woke.
TEST(FrameBoardTest, StopSeenByAReaderIsToldBeforeTheFramesAreTaken)
{
    int nWakes = 0;
    FrameBoard board(1, [&nWakes] { ++nWakes; });
    board.wish(WakeWishes{true, {N}});
    board.post(Arrival{0, 1, Reading(), MeterKind{}});
    std::thread reader([&board] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        board.noteStop();
        board.post(Arrival{0, 2, Reading(), MeterKind{}});
    });
    board.awaitReaders(10000);
    EXPECT_TRUE(board.takeStopped());
    EXPECT_FALSE(board.takeStopped());
    reader.join();
    EXPECT_EQ(nWakes, 1);
    const std::vector<Arrival> taken = board.take();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken.front().tArrival, 2);
}
