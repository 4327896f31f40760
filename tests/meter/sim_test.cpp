/*
 * Runs the simulator as a process of its own and checks what can be seen from outside: the port
 * links, the bytes and readings on its terminals, the log of sent frames and the exit status. A
 * test makes its PortDir, starts SimProcess in that folder, calls waitReady, and only then opens a
 * port by number. The PortDir is declared first so that it outlives the process using it. The last
 * test starts no process and feeds command lines straight to parseSimOptions.
 */
#include "comport.h"
#include "meter.h"
#include "frameencoder.h"
#include "framekind.h"
#include "framereader.h"
#include "ptypair.h"
#include "simoptions.h"
#include "simprocess.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// lstat looks at the link itself. With stat, a link left behind after its terminal is gone would
// count as missing, and the checks that links are removed would pass wrongly.
bool exists(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// Needs a connected meter, since the reader takes its port from there. The reader lasts for one
// call, so a frame it has only partly read is not carried into the next.
bool measureWithin(Meter& meter, double dMs)
{
    FrameReader reader(*meter.comport(), meter);
    return reader.next(meter, dMs);
}

// Closes the port on every way out of a scope, including the early return of a failed ASSERT.
class ComPortGuard {
public:
    explicit ComPortGuard(int iPort)
    {
        bOpen = port.open(iPort) && port.init(2400, 8, 0, 0);
    }
    ~ComPortGuard()
    {
        if (bOpen)
            port.close();
    }
    ComPort port;
    // True only when both open and init succeeded; tests assert it before they read.
    bool bOpen = false;
};

TEST(Simulator, PlaysMetersUntilTerminated)
{
    PortDir ports;
    SimProcess sim({"--link", ports.path(), "--rate", "max", "--meter", "7=1.234,V,DC,Auto",
                    "--meter", "12=-0L,mV,AC,hold,Batt"});
    std::map<int, std::string> devices = sim.waitReady();
    ASSERT_EQ(devices.size(), 2u);
    for (const auto& device : devices) {
        // readlink adds no terminating zero. The zeroed buffer, with its last byte held back from
        // the call, keeps the target a proper string.
        char target[256] = {};
        std::string link = ports.path() + "/com" + std::to_string(device.first);
        ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0) << link;
        EXPECT_EQ(device.second, target);
    }

    {
        ComPortGuard seven(7);
        ASSERT_TRUE(seven.bOpen) << seven.port.getComErrorString();
        Meter meter;
        meter.connect(seven.port);
        ASSERT_TRUE(measureWithin(meter, 2000));
        EXPECT_DOUBLE_EQ(meter.value(), 1.234);
        EXPECT_STREQ(meter.unit(), "V");
        EXPECT_STREQ(meter.current(), "DC");
        EXPECT_STREQ(meter.info(), "Auto");

        ComPortGuard twelve(12);
        ASSERT_TRUE(twelve.bOpen) << twelve.port.getComErrorString();
        // The same Meter moves on to the second port, so the checks below also show that nothing
        // of the first reading stays behind.
        meter.connect(twelve.port);
        ASSERT_TRUE(measureWithin(meter, 2000));
        EXPECT_EQ(meter.value(), -INFINITY);
        EXPECT_STREQ(meter.unit(), "mV");
        EXPECT_STREQ(meter.current(), "AC");
        // The script gives hold and Batt as separate words; the meter reports them as one string
        // with a space between.
        EXPECT_STREQ(meter.info(), "hold Batt");
    }

    // The links are looked for only after the process has ended, as removing them is part of its
    // shutdown.
    EXPECT_EQ(sim.stop(), 0);
    EXPECT_FALSE(exists(ports.path() + "/com7"));
    EXPECT_FALSE(exists(ports.path() + "/com12"));
}

// As the README's example has it: the folder need not exist yet.
TEST(Simulator, MakesTheLinkFolderWhenMissing)
{
    PortDir ports;
    const std::string sNew = ports.path() + "/new";
    // Two levels are missing here, so making just the last folder would not be enough.
    const std::string sFolder = sNew + "/ports";
    {
        SimProcess sim({"--link", sFolder, "--meter", "3=1"});
        EXPECT_EQ(sim.waitReady().size(), 1u);
        EXPECT_TRUE(exists(sFolder + "/com3"));
        EXPECT_EQ(sim.stop(), 0);
    }
    EXPECT_FALSE(exists(sFolder + "/com3"));
    // rmdir succeeds only on an empty folder, so this also shows that the simulator left nothing
    // inside. The inner folder has to go first.
    EXPECT_EQ(rmdir(sFolder.c_str()), 0);
    EXPECT_EQ(rmdir(sNew.c_str()), 0);

    // A folder that cannot be made is an error before any meter plays.
    ports.plainFile(1);
    // com1 is a plain file, so no folder can be made beneath it.
    SimProcess blocked({"--link", ports.path() + "/com1/ports", "--meter", "3=1"});
    EXPECT_EQ(blocked.waitExit(), 1);
}

TEST(Simulator, SpoilsFramesOnRequest)
{
    const Frame f = encodeFrame({"-5.678", "kOhm", "", "Diode"});
    const std::vector<unsigned char> good(f.begin(), f.end());
    // prefix and suffix leave out index 7, the eighth of the 14 bytes. Joined as they are they
    // make the drop case, with 0x7E between them the foreign case, and prefix alone is the cut
    // case.
    const std::vector<unsigned char> prefix(f.begin(), f.begin() + 7);
    const std::vector<unsigned char> suffix(f.begin() + 8, f.end());
    const struct {
        const char* sFault;
        // All the bytes the line carries in place of the spoilt frame, not just the damage.
        std::vector<unsigned char> spoilt;
    } cases[] = {
        {"garbage:2", [&] {
             std::vector<unsigned char> v = {0x55, 0xAA, 0xFF, 0x3C};
             v.insert(v.end(), good.begin(), good.end());
             return v;
         }()},
        {"drop:2", [&] {
             std::vector<unsigned char> v = prefix;
             v.insert(v.end(), suffix.begin(), suffix.end());
             return v;
         }()},
        {"repeat:2", [&] {
             std::vector<unsigned char> v = good;
             v.insert(v.begin(), good[0]);
             return v;
         }()},
        {"cut:2", prefix},
        {"foreign:2", [&] {
             std::vector<unsigned char> v = prefix;
             v.push_back(0x7E);
             v.insert(v.end(), suffix.begin(), suffix.end());
             return v;
         }()},
        {"starts:2", std::vector<unsigned char>(14, good[0])},
    };
    for (const auto& c : cases) {
        PortDir ports;
        SimProcess sim({"--link", ports.path(), "--rate", "max", "--fault", c.sFault,
                        "--meter", "3=-5.678,kOhm,Diode"});
        sim.waitReady();
        ComPortGuard three(3);
        ASSERT_TRUE(three.bOpen) << three.port.getComErrorString();

        // Every second frame is spoilt. Until the port was opened the
        // simulator threw its bytes away, so the stream starts with either.
        std::vector<unsigned char> cycle = good;
        // One good frame and one spoilt: 14 + 18 = 32 bytes for garbage, 14 + 7 = 21 for cut.
        // Three such cycles are read, so 96 and 63 bytes.
        cycle.insert(cycle.end(), c.spoilt.begin(), c.spoilt.end());
        std::vector<unsigned char> received;
        double tEnd = monotonicMs() + 3000;
        while (received.size() < 3 * cycle.size() && monotonicMs() < tEnd) {
            // A 0 means that no byte was there. No byte expected in these cases is 0, so none is
            // lost by this test.
            if (unsigned char byte = three.port.readByte())
                received.push_back(byte);
        }
        // The expected stream when reading begins at iStart within the cycle, wrapping round at
        // its end. Only 0 and good.size() are accepted below, so the stream must begin at a
        // frame's start.
        auto cycleFrom = [&](std::size_t iStart) {
            std::vector<unsigned char> expected;
            for (std::size_t i = 0; i < received.size(); ++i)
                expected.push_back(cycle[(iStart + i) % cycle.size()]);
            return expected;
        };
        EXPECT_EQ(received.size(), 3 * cycle.size()) << c.sFault;
        EXPECT_TRUE(received == cycleFrom(0) || received == cycleFrom(good.size())) << c.sFault;
    }
}

TEST(Simulator, SpreadCountingMetersNoteEveryFrame)
{
    PortDir ports;
    const std::string sSent = ports.path() + "/sent.txt";
    SimProcess sim({"--link", ports.path(), "--rate", "max", "--spread", "--sent", sSent,
                    "--fault", "drop:3", "--meter", "3-5=count,V"});
    std::map<int, std::string> devices = sim.waitReady();
    EXPECT_EQ(devices.size(), 3u);
    ComPortGuard four(4);
    ASSERT_TRUE(four.bOpen) << four.port.getComErrorString();
    Meter meter;
    meter.connect(four.port);
    std::vector<long> shown;
    double tEnd = monotonicMs() + 3000;
    // One reader serves the whole loop, since a frame lost between two readers would look like a
    // gap in the count.
    FrameReader reader(four.port, meter);
    while (shown.size() < 6 && monotonicMs() < tEnd) {
        // A dropped frame leaves about 117 ms between good ones, so a call may time out without
        // anything being wrong; the loop just asks again.
        if (reader.next(meter, 100))
            shown.push_back(std::lround(meter.value()));
    }
    // Stopped before the log is opened, so that no line is still being written while it is read.
    EXPECT_EQ(sim.stop(), 0);

    // Each frame shows its number; every third one lost its byte 8.
    ASSERT_EQ(shown.size(), 6u);
    // A run such as 1 2 4 5 7 8: after a number with remainder 2 the next is spoilt, so the step
    // is 2, otherwise 1. The run may begin at any frame.
    for (size_t i = 1; i < shown.size(); ++i) {
        EXPECT_NE(shown[i] % 3, 0) << shown[i];
        EXPECT_EQ(shown[i] - shown[i - 1], shown[i - 1] % 3 == 2 ? 2 : 1) << shown[i];
    }

    std::FILE* pSent = std::fopen(sSent.c_str(), "r");
    ASSERT_NE(pSent, nullptr);
    std::map<int, std::vector<double>> times;
    int iPort = 0;
    long iFrame = 0;
    double tSent = 0;
    char sState[16];
    // Port, frame number, time in seconds and state. The width 15 leaves room for the terminating
    // zero in sState.
    while (std::fscanf(pSent, "%d %ld %lf %15s", &iPort, &iFrame, &tSent, sState) == 4) {
        std::vector<double>& t = times[iPort];
        // Numbers run from 1 without gaps for each port, and spoilt frames count too, so index k
        // of a port's times belongs to frame k + 1.
        EXPECT_EQ(iFrame, static_cast<long>(t.size()) + 1) << "port " << iPort;
        // LATE only when this machine held the simulator up.
        if (iFrame % 3 == 0)
            EXPECT_STREQ(sState, "SPOILT");
        else
            EXPECT_TRUE(std::strcmp(sState, "OK") == 0 || std::strcmp(sState, "LATE") == 0) << sState;
        t.push_back(tSent);
    }
    std::fclose(pSent);
    // Ports 3 and 5 were never opened, yet their frames are logged as well.
    ASSERT_EQ(times.size(), 3u);
    // The three meters send a third of a period apart; the median over all
    // frames, since a loaded machine may wake the simulator late now and then.
    const double dPeriod = 14.0 / 240.0;
    auto medianLead = [&](int iPort) {
        std::vector<double> leads;
        // Compares frames of the same number. The stop may catch one port a frame ahead of
        // another, hence the shorter length.
        for (size_t i = 0; i < std::min(times[3].size(), times[iPort].size()); ++i)
            leads.push_back(times[iPort][i] - times[3][i]);
        std::sort(leads.begin(), leads.end());
        return leads.empty() ? 0.0 : leads[leads.size() / 2];
    };
    // The period is 58.3 ms, so the leads should be about 19.4 and 38.9 ms. An empty list gives 0,
    // which fails here too.
    EXPECT_NEAR(medianLead(4), dPeriod / 3, 0.004);
    EXPECT_NEAR(medianLead(5), 2 * dPeriod / 3, 0.004);
}

TEST(Simulator, FallsSilentAndSpeaksAgainOnSignal)
{
    PortDir ports;
    SimProcess sim({"--link", ports.path(), "--rate", "max", "--silent-after", "0", "--meter", "4=230,V,AC"});
    sim.waitReady();
    ComPortGuard four(4);
    ASSERT_TRUE(four.bOpen) << four.port.getComErrorString();
    Meter meter;
    meter.connect(four.port);
    // At this rate 300 ms would hold five frames, so silence is told apart from a slow start.
    EXPECT_FALSE(measureWithin(meter, 300));

    sim.signal(SIGUSR1);
    ASSERT_TRUE(measureWithin(meter, 2000));
    EXPECT_EQ(meter.value(), 230);

    sim.signal(SIGUSR1);
    // Bytes sent before the signal took effect may still arrive. They are waited for and read
    // away, or the next check could find an old frame.
    usleep(150000);
    while (four.port.readByte() != 0) {
    }
    EXPECT_FALSE(measureWithin(meter, 300));
    EXPECT_EQ(sim.stop(), 0);
}

TEST(Simulator, EndsAfterItsDuration)
{
    PortDir ports;
    SimProcess sim({"--link", ports.path(), "--duration", "0.2", "--meter", "9=1"});
    sim.waitReady();
    EXPECT_TRUE(exists(ports.path() + "/com9"));
    // Polls for the link to go, with a limit far above the 0.2 s duration for a slow machine.
    double tEnd = monotonicMs() + 3000;
    while (exists(ports.path() + "/com9") && monotonicMs() < tEnd)
        usleep(10000);
    EXPECT_FALSE(exists(ports.path() + "/com9"));
    EXPECT_EQ(sim.stop(), 0);
}

TEST(SimOptions, CommandLines)
{
    const struct {
        std::vector<const char*> args;
        bool bGood;
        // Seconds between frames, 0.4 when no rate is given; not compared for refused lines. A
        // frame of 14 bytes at 240 bytes a second allows 17.14 frames a second, so a rate of 17
        // passes and 18 does not.
        double dPeriod;
    } cases[] = {
        {{"--meter", "3=1.234,V"}, true, 0.4},
        {{"--meter=3=1.234,V", "--rate", "2"}, true, 0.5},
        {{"--rate=max", "--meter", "3=1"}, true, 14.0 / 240.0},
        {{"--rate", "17", "--meter", "3=1"}, true, 1.0 / 17.0},
        {{"--meter", "3@/dev/null=1", "--fault", "cut:3", "--fault", "drop"}, true, 0.4},
        {{}, false, 0},
        {{"--meter", "3=1", "--meter", "3=2"}, false, 0},
        {{"--meter", "0=1"}, false, 0},
        {{"--meter", "255=1"}, false, 0},
        {{"--meter", "3@=1"}, false, 0},
        {{"--meter", "3"}, false, 0},
        {{"--meter", "3=1", "--rate", "18"}, false, 0},
        {{"--meter", "3=1", "--rate", "0"}, false, 0},
        {{"--meter", "3=1", "--duration", "-1"}, false, 0},
        {{"--meter", "3=1", "--fault", "noise"}, false, 0},
        {{"--meter", "3=1", "--fault", "cut:0"}, false, 0},
        {{"--meter", "3=1", "--frobnicate", "x"}, false, 0},
        {{"--meter", "3=1", "--link"}, false, 0},
        {{"--meter", "1-254=count", "--spread", "--sent", "x"}, true, 0.4},
        {{"--meter", "3-3=1", "--fault", "foreign", "--fault", "starts:2"}, true, 0.4},
        {{"--meter", "5-4=1"}, false, 0},
        {{"--meter", "1-255=1"}, false, 0},
        {{"--meter", "3-=1"}, false, 0},
        {{"--meter", "3-5=1", "--meter", "5=1"}, false, 0},
        {{"--meter", "3=1", "--chunk", "4", "--jitter", "2.5"}, true, 0.4},
        {{"--meter", "3=1", "--chunk=3-7"}, true, 0.4},
        {{"--meter", "3=1", "--burst", "1", "--jitter", "0"}, true, 0.4},
        {{"--meter", "3=1", "--chunk", "0"}, false, 0},
        {{"--meter", "3=1", "--chunk", "7-3"}, false, 0},
        {{"--meter", "3=1", "--chunk", "4-"}, false, 0},
        {{"--meter", "3=1", "--burst", "0"}, false, 0},
        {{"--meter", "3=1", "--chunk", "4", "--burst", "2"}, false, 0},
        {{"--meter", "3=1", "--jitter", "-1"}, false, 0},
    };
    for (const auto& c : cases) {
        std::vector<char*> argv = {const_cast<char*>("dt9062sim")};
        std::string shown;
        for (const char* arg : c.args) {
            argv.push_back(const_cast<char*>(arg));
            shown += std::string(" ") + arg;
        }
        SimOptions options;
        std::string error;
        bool bGood = parseSimOptions(static_cast<int>(argv.size()), argv.data(), options, error);
        EXPECT_EQ(bGood, c.bGood) << shown << ": " << error;
        if (bGood && c.bGood) {
            EXPECT_DOUBLE_EQ(options.periodOf(dt9062Kind()), c.dPeriod) << shown;
        }
        // A refusal must come with a message, whatever the table expected.
        if (!bGood) {
            EXPECT_FALSE(error.empty()) << shown;
        }
    }

    SimOptions options;
    std::vector<char*> argv = {const_cast<char*>("dt9062sim"), const_cast<char*>("--meter"),
                               const_cast<char*>("5@/dev/null=1"), const_cast<char*>("--fault"),
                               const_cast<char*>("repeat:4")};
    std::string error;
    ASSERT_TRUE(parseSimOptions(static_cast<int>(argv.size()), argv.data(), options, error));
    ASSERT_EQ(options.meters.size(), 1u);
    EXPECT_EQ(options.meters[0].iPort, 5);
    EXPECT_EQ(options.meters[0].sDevice, "/dev/null");
    ASSERT_EQ(options.faults.size(), 1u);
    EXPECT_EQ(options.faults[0].kind, SimFault::REPEAT);
    EXPECT_EQ(options.faults[0].iEvery, 4);

    SimOptions range;
    std::vector<char*> rangeArgv = {const_cast<char*>("dt9062sim"), const_cast<char*>("--meter"),
                                    const_cast<char*>("7-9=count,V")};
    ASSERT_TRUE(parseSimOptions(static_cast<int>(rangeArgv.size()), rangeArgv.data(), range, error))
        << error;
    // A range becomes one entry for each port, in rising order: 7, 8, 9.
    ASSERT_EQ(range.meters.size(), 3u);
    EXPECT_EQ(range.meters[0].iPort, 7);
    EXPECT_EQ(range.meters[2].iPort, 9);
    EXPECT_FALSE(range.bSpread);
}

}  // namespace
