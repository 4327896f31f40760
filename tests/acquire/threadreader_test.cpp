// The reader that gives each port a thread of its own (Windows), against a
// port layer played by the test (fakeport.h): every frame is read once,
// a meter's known pace saves the waits on every byte, and a driver that
// answers a wait at once with nothing does not make the thread spin.

#include "portreader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "fakeport.h"

namespace {

// A DT9062 frame as a meter sends it.
const unsigned char FRAME[] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70,
                               0x81, 0x9f, 0xa0, 0xb0, 0xc0, 0xd4, 0xe0};

std::vector<MeterKind> dt9062()
{
    std::vector<MeterKind> kinds;
    std::string sUnknown;
    kindsOf("dt9062", kinds, sUnknown);
    return kinds;
}

Millis steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class ThreadReader : public testing::Test {
protected:
    void SetUp() override { pFakeLine = &line; }
    void TearDown() override { pFakeLine = nullptr; }

    FakeLine line;
    ComPort port;
    FrameBoard board{1, [] {}};
};

}  // namespace

// At the line's limit, frame after frame with no gap: a wait on the port
// comes back for each byte, so once the pace is known the reader takes a
// frame in about one read.
TEST_F(ThreadReader, EveryFrameOnceAndMostInOneRead)
{
    const int nFrames = 30;
    for (int i = 0; i < nFrames; ++i)
        line.bytes.insert(line.bytes.end(), std::begin(FRAME), std::end(FRAME));
    line.tStart = FakeLine::Clock::now();
    board.wish(WakeWishes{true, {WakeWishes::ON_FRAME}});
    {
        PortReaders readers({PortToRead{&port, dt9062()}}, board, steadyMs);
        std::this_thread::sleep_until(line.tStart + line.tByte * (line.bytes.size() + 24));
    }
    const std::vector<Arrival> arrivals = board.take();
    ASSERT_EQ(arrivals.size(), static_cast<std::size_t>(nFrames));
    for (const Arrival& arrival : arrivals)
        EXPECT_EQ(arrival.nSpoilt, 0);
    // Waiting on every byte would take 14 reads a frame; learning the pace
    // takes a few frames, and a machine that is busy elsewhere may make the
    // reader learn it anew now and then.
    EXPECT_LT(line.nWaits + line.nQueuedReads, nFrames * 4)
        << line.nWaits << " waits, " << line.nQueuedReads << " reads of what had come";
}

TEST_F(ThreadReader, WaitThatEndsAtOnceWithNothingDoesNotSpin)
{
    line.behaviour = FakeLine::EARLY_EMPTY;
    auto pReaders = std::make_unique<PortReaders>(std::vector<PortToRead>{{&port, dt9062()}},
                                                  board, steadyMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto tStop = std::chrono::steady_clock::now();
    pReaders.reset();
    // Still ended at once from outside.
    EXPECT_LT(std::chrono::steady_clock::now() - tStop, std::chrono::milliseconds(200));
    std::lock_guard<std::mutex> lock(line.mutex);
    EXPECT_LE(line.nWaits, 2);
}
