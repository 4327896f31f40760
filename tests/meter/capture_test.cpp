// One port's bytes turned into readings, as the probe and the run take
// them: stray, spoilt and cut bytes around the frames, and a port probed
// for several kinds at once.
#include "capture.h"
#include "frameencoder.h"

#include <gtest/gtest.h>

#include <string>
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

std::vector<MeterKind> kinds(const char* pList)
{
    std::vector<MeterKind> result;
    std::string sUnknown;
    EXPECT_TRUE(kindsOf(pList, result, sUnknown)) << sUnknown;
    return result;
}

// The readings the bytes give, by value.
std::vector<double> valuesOf(FrameCapture& capture, const Bytes& bytes)
{
    std::vector<double> values;
    for (unsigned char byte : bytes)
        if (capture.push(byte))
            values.push_back(capture.reading().dValue);
    return values;
}

const Bytes VOLTS = frameOf({"1.234", "V", "DC", "Auto"});
const Bytes OHMS = frameOf({"-56.78", "kOhm", "", "hold"});
// An FS9922 frame (3.912 V DC, Auto, bar graph 39) as such meters send it.
const Bytes FS_VOLTS = {0x2b, 0x33, 0x39, 0x31, 0x32, 0x20, 0x31,
                        0x31, 0x00, 0x00, 0x80, 0x27, 0x0d, 0x0a};

}  // namespace

TEST(Capture, FramesAmongStraySpoiltAndCutBytes)
{
    Bytes missing8 = OHMS;
    missing8.erase(missing8.begin() + 7);
    Bytes foreign10 = OHMS;
    foreign10[9] = 0x15;
    Bytes repeated1 = OHMS;
    repeated1.insert(repeated1.begin(), OHMS[0]);
    const struct {
        const char* sWhat;
        Bytes before;
    } cases[] = {
        {"the tail of a frame", Bytes(OHMS.begin() + 5, OHMS.end())},
        {"foreign bytes", {0x55, 0xAA, 0xFF, 0x3C, 0x80, 0x01, 0x00}},
        {"a frame without its byte 8", missing8},
        {"a frame start in place of byte 10", foreign10},
        {"a frame cut after byte 7", Bytes(OHMS.begin(), OHMS.begin() + 7)},
        {"byte 1 twice, then the rest of the frame", repeated1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sWhat);
        FrameCapture capture(kinds("dt9062"));
        const std::vector<double> values = valuesOf(capture, c.before + VOLTS);
        // A spoilt frame is never a reading; the whole one behind it is.
        const bool bWhole = std::string(c.sWhat).find("twice") != std::string::npos;
        EXPECT_EQ(values, bWhole ? (std::vector<double>{-56.78, 1.234})
                                 : std::vector<double>{1.234});
        EXPECT_STREQ(capture.reading().sUnit, "V");
        EXPECT_STREQ(capture.reading().sKind, "DT-9062");
        EXPECT_EQ(capture.collected(), 0);
    }
}

// What lies between two whole frames counts as spoilt frames, a frame's
// size of bytes as one; where the stream was joined (its start, a gap) it
// does not.
TEST(Capture, SpoiltFramesAreCountedBetweenWholeOnes)
{
    Bytes missing8 = OHMS;
    missing8.erase(missing8.begin() + 7);
    Bytes foreign10 = OHMS;
    foreign10[9] = 0x15;
    const struct {
        const char* sWhat;
        Bytes between;
        long nSpoilt;
    } cases[] = {
        {"nothing", {}, 0},
        {"foreign bytes", {0x55, 0xAA, 0xFF, 0x3C, 0x80, 0x01, 0x00}, 1},
        {"a frame without its byte 8", missing8, 1},
        {"a frame start in place of byte 10", foreign10, 1},
        {"a frame cut after byte 7", Bytes(OHMS.begin(), OHMS.begin() + 7), 1},
        {"byte 1 twice", Bytes{OHMS[0]}, 1},
        {"two frames without their byte 8", missing8 + missing8, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sWhat);
        FrameCapture capture(kinds("dt9062"));
        const Bytes tail(OHMS.begin() + 5, OHMS.end());
        EXPECT_EQ(valuesOf(capture, tail + VOLTS + c.between + VOLTS).size(), 2u);
        EXPECT_EQ(capture.spoilt(), c.nSpoilt);
    }

    FrameCapture capture(kinds("dt9062"));
    valuesOf(capture, VOLTS + Bytes(OHMS.begin(), OHMS.begin() + 9));
    capture.reset();
    EXPECT_EQ(valuesOf(capture, Bytes(OHMS.begin() + 9, OHMS.end()) + VOLTS).size(), 1u);
    EXPECT_EQ(capture.spoilt(), 0) << "bytes cut off by a gap";
}

TEST(Capture, AGapForgetsAFrameHalfCollected)
{
    FrameCapture capture(kinds("dt9062"));
    EXPECT_TRUE(valuesOf(capture, Bytes(VOLTS.begin(), VOLTS.begin() + 9)).empty());
    EXPECT_EQ(capture.collected(), 9);
    capture.reset();
    EXPECT_TRUE(valuesOf(capture, Bytes(VOLTS.begin() + 9, VOLTS.end())).empty());
}

TEST(Capture, TheFirstWholeFrameDecidesTheKind)
{
    // DT9062 and FS9922 share a line: a port probed for both takes the
    // kind whose frame comes first, and then only that kind.
    FrameCapture capture(kinds("dt9062,ut61d"));
    EXPECT_EQ(valuesOf(capture, Bytes{0x20, 0x0d} + FS_VOLTS), std::vector<double>{3.912});
    EXPECT_STREQ(capture.kind().shown(), "UT61D");
    EXPECT_STREQ(capture.reading().sKind, "UT61D");
    EXPECT_STREQ(capture.reading().sUnit, "V");
    EXPECT_TRUE(valuesOf(capture, VOLTS).empty());
    EXPECT_EQ(valuesOf(capture, FS_VOLTS), std::vector<double>{3.912});

    FrameCapture dt9062First(kinds("dt9062,fs9922"));
    EXPECT_EQ(valuesOf(dt9062First, VOLTS + FS_VOLTS), std::vector<double>{1.234});
    EXPECT_STREQ(dt9062First.kind().shown(), "DT-9062");
}
