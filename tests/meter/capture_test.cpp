#include "comport.h"
#include "dt9062.h"
#include "frameencoder.h"
#include "ptypair.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes frameOf(const Display& display)
{
    Frame frame = encodeFrame(display);
    return Bytes(frame.begin(), frame.end());
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Bytes VOLTS = frameOf({"1.234", "V", "DC", "Auto"});
const Bytes OHMS = frameOf({"-56.78", "kOhm", "", "hold"});

// A meter on a pseudo-terminal, reached through the port folder like a real
// port.
class Capture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ports.link(5, pty.slavePath());
        ASSERT_TRUE(port.open(5)) << port.getComErrorString();
        ASSERT_TRUE(port.init(2400, 8, 0, 0)) << port.getComErrorString();
        meter.connect(port);
    }
    void TearDown() override { port.close(); }

    void expectVolts()
    {
        EXPECT_DOUBLE_EQ(meter.value(), 1.234);
        EXPECT_STREQ(meter.unit(), "V");
        EXPECT_STREQ(meter.current(), "DC");
        EXPECT_STREQ(meter.info(), "Auto");
    }

    PortDir ports;
    PtyPair pty;
    ComPort port;
    Dt9062 meter;
};

TEST_F(Capture, WholeFrame)
{
    pty.send(VOLTS);
    time_t tBefore = time(nullptr);
    ASSERT_TRUE(meter.measure());
    EXPECT_GE(meter.measuretime(), tBefore);
    EXPECT_LE(meter.measuretime(), time(nullptr));
    expectVolts();
    EXPECT_EQ(meter.getPort(), 5);
    EXPECT_EQ(meter.comport(), &port);
    // Capturing does not count.
    EXPECT_EQ(meter.ascendingNumber(), 1);
}

TEST_F(Capture, FindsTheStartAfterStrayBytes)
{
    const struct {
        const char* sWhat;
        Bytes prelude;
    } cases[] = {
        {"the tail of a frame", Bytes(OHMS.begin() + 5, OHMS.end())},
        {"all but the first byte", Bytes(OHMS.begin() + 1, OHMS.end())},
        {"foreign bytes", {0x55, 0xAA, 0xFF, 0x3C, 0x80, 0x01}},
        {"63 bytes, one short of the bound", Bytes(Dt9062::MAX_DROPPED - 1, 0x55)},
    };
    for (const auto& c : cases) {
        pty.send(c.prelude + VOLTS);
        EXPECT_TRUE(meter.measure()) << c.sWhat;
        expectVolts();
    }
}

TEST_F(Capture, SpoiltFrameKeepsThePreviousResults)
{
    Bytes missing8 = Bytes(OHMS.begin(), OHMS.begin() + 7) + Bytes(OHMS.begin() + 8, OHMS.end());
    Bytes zero5 = OHMS;
    zero5[4] = 0x00;
    Bytes foreign10 = OHMS;
    foreign10[9] = 0x1A;
    const struct {
        const char* sWhat;
        Bytes stream;
    } cases[] = {
        {"byte 7 followed by byte 9", missing8},
        {"a 0 in place of byte 5", zero5},
        {"a frame start in place of byte 10", foreign10},
        {"a frame cut after byte 7, then silence", Bytes(OHMS.begin(), OHMS.begin() + 7)},
    };
    for (const auto& c : cases) {
        pty.send(VOLTS);
        ASSERT_TRUE(meter.measure());
        time_t tCaptured = meter.measuretime();

        pty.send(c.stream);
        EXPECT_FALSE(meter.measure()) << c.sWhat;
        expectVolts();
        EXPECT_EQ(meter.measuretime(), tCaptured);

        // What is left of the spoilt frame is skipped by the next search;
        // a frame start among it may cost one more attempt.
        pty.send(VOLTS);
        bool bCaptured = meter.measure() || meter.measure();
        EXPECT_TRUE(bCaptured) << "after " << c.sWhat;
        expectVolts();
    }
}

TEST_F(Capture, FrameStartThatBreaksAFrameBeginsTheNext)
{
    Bytes repeated1 = OHMS;
    repeated1.insert(repeated1.begin(), OHMS[0]);
    const struct {
        const char* sWhat;
        Bytes stream;
    } cases[] = {
        {"byte 1 twice, then the rest of the frame", repeated1},
        {"a frame cut after byte 7, then a whole frame", Bytes(OHMS.begin(), OHMS.begin() + 7) + OHMS},
    };
    for (const auto& c : cases) {
        pty.send(VOLTS);
        ASSERT_TRUE(meter.measure());
        pty.send(c.stream);
        EXPECT_FALSE(meter.measure()) << c.sWhat;
        expectVolts();
        EXPECT_TRUE(meter.measure()) << c.sWhat;
        EXPECT_DOUBLE_EQ(meter.value(), -56.78) << c.sWhat;
        EXPECT_STREQ(meter.unit(), "kOhm");
    }
}

TEST_F(Capture, SilentPortGivesUpAfterOneReadTimeOut)
{
    double tStart = monotonicMs();
    EXPECT_FALSE(meter.measure());
    double dElapsed = monotonicMs() - tStart;
    EXPECT_GE(dElapsed, 55.0);
    EXPECT_LT(dElapsed, 300.0);
    EXPECT_EQ(meter.value(), 0.0);
    EXPECT_STREQ(meter.unit(), "");
    EXPECT_EQ(meter.measuretime(), 0);
}

TEST_F(Capture, ChatterWithoutFrameStartEndsAtTheBound)
{
    // 200 bytes that are never a frame start, each telling its place.
    Bytes chatter;
    for (int i = 0; i < 200; ++i)
        chatter.push_back(static_cast<unsigned char>(0x20 + i));
    pty.send(chatter + VOLTS);

    double tStart = monotonicMs();
    EXPECT_FALSE(meter.measure());
    // It gave up on the bytes at hand, without waiting for a silence.
    EXPECT_LT(monotonicMs() - tStart, 55.0);
    EXPECT_EQ(port.readByte(), 0x20 + Dt9062::MAX_DROPPED);
    EXPECT_EQ(meter.measuretime(), 0);
}

TEST(CaptureUnconnected, NeverConnectedChangesNothing)
{
    Dt9062 meter;
    meter.setAscendingNumber(7);
    EXPECT_FALSE(meter.measure());
    EXPECT_EQ(meter.comport(), nullptr);
    EXPECT_EQ(meter.value(), 0.0);
    EXPECT_STREQ(meter.unit(), "");
    EXPECT_STREQ(meter.current(), "");
    EXPECT_STREQ(meter.info(), "");
    EXPECT_EQ(meter.measuretime(), 0);
    EXPECT_EQ(meter.ascendingNumber(), 8);
}

}  // namespace

// A meter faster than the passes: what counts is what it shows now. Frames
// queued before the newest are passed over, the start of one still on its
// way waits for the next call.
TEST_F(Capture, NewestOfTheQueuedFramesCounts)
{
    const Bytes ONE = frameOf({"1", "V", "DC", ""});
    const Bytes TWO = frameOf({"2", "V", "DC", ""});
    const Bytes THREE = frameOf({"3", "mV", "AC", ""});
    pty.send(ONE + VOLTS + TWO + Bytes(THREE.begin(), THREE.begin() + 7));
    ASSERT_TRUE(meter.measure());
    EXPECT_DOUBLE_EQ(meter.value(), 2.0);
    pty.send(Bytes(THREE.begin() + 7, THREE.end()));
    ASSERT_TRUE(meter.measure());
    EXPECT_DOUBLE_EQ(meter.value(), 3.0);
    EXPECT_STREQ(meter.unit(), "mV");
    EXPECT_FALSE(meter.measure());  // nothing left
    EXPECT_DOUBLE_EQ(meter.value(), 3.0);
}

// A spoilt frame among the queued ones does not hide the good ones.
TEST_F(Capture, SpoiltFrameAmongQueuedOnesIsPassedOver)
{
    const Bytes ONE = frameOf({"1", "V", "DC", ""});
    const Bytes TWO = frameOf({"2", "V", "DC", ""});
    Bytes cut(ONE.begin(), ONE.begin() + 9);  // byte 10 and after lost
    pty.send(ONE + cut + TWO);
    ASSERT_TRUE(meter.measure());
    EXPECT_DOUBLE_EQ(meter.value(), 2.0);
    cut = Bytes(TWO.begin(), TWO.begin() + 5);
    pty.send(VOLTS + TWO + cut);
    ASSERT_TRUE(meter.measure());
    EXPECT_DOUBLE_EQ(meter.value(), 2.0);
}

// Catching up looks only at what has arrived: a frame still on its way
// behind a stray byte is neither waited for nor eaten, so the next call gets
// it whole.
TEST_F(Capture, FrameOnItsWayBehindAStrayByteWaitsForTheNextCall)
{
    const Bytes TWO = frameOf({"2", "V", "DC", ""});
    pty.send(VOLTS + Bytes{0x7E} + Bytes(TWO.begin(), TWO.end() - 1));
    const auto tBefore = std::chrono::steady_clock::now();
    ASSERT_TRUE(meter.measure());
    EXPECT_LT(std::chrono::steady_clock::now() - tBefore, std::chrono::milliseconds(40));
    expectVolts();
    pty.send(Bytes(TWO.end() - 1, TWO.end()));
    ASSERT_TRUE(meter.measure());
    EXPECT_DOUBLE_EQ(meter.value(), 2.0);
}
