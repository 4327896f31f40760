// Meters of each kind in the simulator: the kind in front of a script, the
// count and ramp on every kind, and the bytes a meter of a fast kind puts
// on its pseudo-terminal.
#include "framebytes.h"
#include "framekind.h"
#include "simoptions.h"
#include "simport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

bool parse(std::vector<std::string> args, SimOptions& options, std::string& error)
{
    args.insert(args.begin(), "dt9062sim");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    return parseSimOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(SimKind, MeterTakesAKindBeforeItsScript)
{
    SimOptions options;
    std::string error;
    ASSERT_TRUE(parse({"--meter", "5=ut61e:1.2345,V,DC,Auto", "--meter", "3=VC830:0.583,V,Diode",
                       "--meter", "4=1.234,V", "--meter", "6-7=dt9062:ramp:1.0:0.5,V",
                       "--meter", "8=ramp:1.0:0.5,V", "--meter", "9=fs9922:count,Hz"},
                      options, error))
        << error;
    const struct {
        int iPort;
        const char* pKind;
        const char* pFrame;  // of the first display
    } expected[] = {
        {5, "ut61e", "30 31 32 33 34 35 3b 30 30 30 3a 30 0d 0a"},
        {3, "vc830", "2b 30 35 38 33 20 31 00 80 00 00 00 0d 0a"},
        {4, "dt9062", nullptr},
        {6, "dt9062", nullptr},
        {7, "dt9062", nullptr},
        {8, "dt9062", nullptr},
        {9, "fs9922", "2b 30 30 30 31 20 30 00 00 00 08 00 0d 0a"},
    };
    ASSERT_EQ(options.meters.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const SimMeter& meter = options.meters[i];
        EXPECT_EQ(meter.iPort, expected[i].iPort);
        EXPECT_STREQ(meter.script.kind().sWord, expected[i].pKind) << meter.iPort;
        if (expected[i].pFrame) {
            const Frame frame = encodeFrame(meter.script.kind(), meter.script.displayAt(0, 1));
            EXPECT_EQ(hexOf(frame), hexOf(frameOf(expected[i].pFrame))) << meter.iPort;
        }
    }
    // Without a kind the frames are the DT9062's, as they always were.
    const Display shown = options.meters[2].script.displayAt(0);
    EXPECT_EQ(encodeFrame(options.meters[2].script.kind(), shown), encodeFrame(shown));

    for (const char* pBad : {"5=ut61x:1,V", "5=es:1,V", "5=ut61e:1.234,mV", "5=ut61b:1,degC",
                             "5=ut61e:", "5=ut61d:1,V,RS232", "5=ramp1:1,V"}) {
        SimOptions bad;
        EXPECT_FALSE(parse({"--meter", pBad}, bad, error)) << pBad;
        EXPECT_FALSE(error.empty()) << pBad;
    }
    SimOptions unknown;
    ASSERT_FALSE(parse({"--meter", "5=ut61x:1,V"}, unknown, error));
    EXPECT_NE(error.find("\"ut61x\""), std::string::npos) << error;
    EXPECT_NE(error.find("ut61e"), std::string::npos) << error;
}

TEST(SimKind, RateFollowsEachKindsLine)
{
    SimOptions options;
    std::string error;
    ASSERT_TRUE(parse({"--rate", "max", "--meter", "1=ut61e:1.0,V", "--meter", "2=ut61d:1,V",
                       "--meter", "3=1"},
                      options, error))
        << error;
    EXPECT_NEAR(options.periodOf(options.meters[0].script.kind()), 14 * 10 / 19200.0, 1e-9);
    EXPECT_NEAR(options.periodOf(options.meters[1].script.kind()), 14 * 10 / 2400.0, 1e-9);
    EXPECT_NEAR(options.periodOf(options.meters[2].script.kind()), 14 * 10 / 2400.0, 1e-9);

    // 100 frames a second: more than 2400 baud carries, less than 19200.
    SimOptions fast;
    EXPECT_TRUE(parse({"--rate", "100", "--meter", "1=ut61e:1.0,V"}, fast, error)) << error;
    EXPECT_FALSE(parse({"--rate", "100", "--meter", "1=ut61e:1.0,V", "--meter", "2=fs9922:1,V"},
                       fast, error));
}

TEST(SimKind, CountAndRampOnEveryKind)
{
    const struct {
        const char* pKind;
        const char* pScript;
        long iFrame;
        double dElapsed;
        const char* pDigits;
    } cases[] = {
        {"dt9062", "count,V", 12345, 0, "2345"},
        {"ut61d", "count,V", 9999, 0, "9999"},
        // no V range of the ES51922 counts without decimals
        {"ut61e", "count,V", 1234, 0, "1234.0"},
        {"ut61e", "count,A", 1234, 0, "1234"},
        {"ut61e", "count,Hz", 10007, 0, "7.0"},
        // five places: a ramp starts over only after 9.9999
        {"ut61e", "ramp:9.9990:0.0003,V", 0, 3, "9.9999"},
        {"ut61e", "ramp:9.9990:0.0003,V", 0, 4, "9.9990"},
        {"ut61d", "ramp:9.990:0.003,V", 0, 3, "9.999"},
    };
    for (const auto& c : cases) {
        SimScript script;
        std::string error;
        ASSERT_TRUE(script.parse(c.pScript, error, *frameKindOf(c.pKind))) << c.pScript << ": " << error;
        const Display display = script.displayAt(c.dElapsed, c.iFrame);
        EXPECT_EQ(display.digits, c.pDigits) << c.pKind << " " << c.pScript;
        EXPECT_NO_THROW(encodeFrame(script.kind(), display)) << c.pKind << " " << c.pScript;
    }
    SimScript script;
    std::string error;
    EXPECT_FALSE(script.parse("count,mV", error, *frameKindOf("ut61e")));
    EXPECT_FALSE(script.parse("ramp:1.00000:1,V", error, *frameKindOf("ut61e")));
    EXPECT_FALSE(script.parse("ramp:1.0000:1,V", error, *frameKindOf("ut61d")));
}

// What the simulator writes for a meter in sSeconds of line time, as a
// reader that holds the pseudo-terminal exclusively receives it.
std::vector<unsigned char> sentIn(const std::vector<std::string>& args, double dSeconds)
{
    SimOptions options;
    std::string error;
    EXPECT_TRUE(parse(args, options, error)) << error;
    SimPort port(options.meters.at(0));
    EXPECT_TRUE(port.open("", error)) << error;
    const int fd = ::open(port.device().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    EXPECT_GE(fd, 0);
    ioctl(fd, TIOCEXCL);
    // Called as often as the simulator's loop would be: a meter held up a
    // whole frame starts anew rather than catching up.
    port.start(0.0);
    for (double t = 0.0; t < dSeconds; t += 0.001)
        EXPECT_TRUE(port.send(t, t, true, options));
    EXPECT_TRUE(port.send(dSeconds, dSeconds, true, options));
    // The terminal hands the bytes on in pieces.
    std::vector<unsigned char> bytes;
    unsigned char piece[4096];
    for (int iIdle = 0; iIdle < 5;) {
        usleep(10000);
        const ssize_t n = read(fd, piece, sizeof piece);
        if (n > 0)
            bytes.insert(bytes.end(), piece, piece + n);
        iIdle = n > 0 ? 0 : iIdle + 1;
    }
    close(fd);
    return bytes;
}

TEST(SimKind, SendsTheKindsBytesAtItsLineSpeed)
{
    const Frame e = encodeFrame(*frameKindOf("ut61e"), {"1.2345", "V", "DC", "Auto"});
    // Byte k goes out k / 1920 s after the start: 193 of them by 0.1003 s.
    const std::vector<unsigned char> fast =
        sentIn({"--rate", "max", "--meter", "1=ut61e:1.2345,V,DC,Auto"}, 0.1003);
    ASSERT_EQ(fast.size(), 193u);
    for (std::size_t i = 0; i < fast.size(); ++i)
        ASSERT_EQ(fast[i], e[i % e.size()]) << i;

    // At 2400 baud only 25 in the same time.
    EXPECT_EQ(sentIn({"--rate", "max", "--meter", "1=ut61d:1,V"}, 0.1003).size(), 25u);

    // Garbage on a 7-bit line is 7 bits too, and none of it can begin a frame.
    const std::vector<unsigned char> spoilt = sentIn(
        {"--rate", "max", "--fault", "garbage", "--meter", "1=ut61e:1.2345,V,DC,Auto"}, 0.1003);
    ASSERT_EQ(spoilt.size(), 193u);
    for (std::size_t i = 0; i < spoilt.size(); ++i) {
        EXPECT_LT(spoilt[i], 0x80) << i;
        if (i % 18 < 4)
            EXPECT_FALSE(spoilt[i] >= 0x30 && spoilt[i] <= 0x37) << i;
        else
            EXPECT_EQ(spoilt[i], e[i % 18 - 4]) << i;
    }
}

}  // namespace
