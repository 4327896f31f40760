#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <string>
#include <thread>
#include <list>
#include <memory>
#include <vector>

#include "comport.h"
#include "discovery.h"
#include "frameencoder.h"
#include "meterports.h"
#include "ptypair.h"
#include "statusline.h"
#include "streamcapture.h"


namespace {

// The search is drawn as on a console, whatever runs the tests.
const bool bStatusLineDrawn = (setStatusLineDrawn(true), true);

std::vector<MeterKind> kinds(const char* pList = "")
{
    std::vector<MeterKind> result;
    std::string sUnknown;
    kindsOf(pList, result, sUnknown);
    return result;
}

// The meter found on port i, or null.
Meter* findMeter(int iPort, MeterSet& found)
{
    const std::size_t nBefore = found.list().size();
    findMetersOn({iPort}, kinds(), found);
    return found.list().size() > nBefore ? found.list().back() : nullptr;
}

}  // namespace

TEST(Discovery, NumbersWithoutDeviceGiveNothing)
{
    PortDir ports;
    for (int iPort : {0, -1, 3, 255}) {
        SCOPED_TRACE(iPort);
        EXPECT_FALSE(testComPort(iPort));
        MeterSet found;
        EXPECT_EQ(findMeter(iPort, found), nullptr);
        EXPECT_TRUE(found.list().empty());
    }
}

TEST(Discovery, PortSearchListsOpenablePortsAscendingWithoutHeldOnes)
{
    PortDir ports;
    std::list<unsigned> portlist{99};
    searchComPorts(portlist);
    EXPECT_TRUE(portlist.empty());

    std::vector<std::unique_ptr<PtyPair>> ptys;
    for (int iPort : {254, 7, 3, 5, 255}) {
        ptys.push_back(std::make_unique<PtyPair>());
        ports.link(iPort, ptys.back()->slavePath());
    }
    ComPort held;
    ASSERT_TRUE(held.open(5));
    searchComPorts(portlist);
    held.close();
    EXPECT_EQ(portlist, (std::list<unsigned>{3, 7, 254}));

    // The test closes what it opened: port 3 is free again.
    EXPECT_TRUE(testComPort(3));
    EXPECT_TRUE(testComPort(3));
}

TEST(Discovery, MeterSendingIsFoundAndKeepsItsPort)
{
    MeterPorts ports;
    ports.add(12, "1.234");

    StreamCapture err(std::cerr);
    {
        MeterSet found;
        Meter* pMeter = findMeter(12, found);
        ASSERT_NE(pMeter, nullptr);
        EXPECT_EQ(found.list(), MeterList{pMeter});
        EXPECT_EQ(pMeter->getPort(), 12);
        EXPECT_DOUBLE_EQ(pMeter->value(), 1.234);
        EXPECT_STREQ(pMeter->unit(), "V");
        // The found meter holds its port: a second probe cannot have it.
        EXPECT_FALSE(testComPort(12));
        EXPECT_EQ(findMeter(12, found), nullptr);
        EXPECT_EQ(found.list().size(), 1u);
        // The spinner turned while the probe waited.
        ASSERT_FALSE(err.text().empty());
        EXPECT_EQ(err.text()[0], '\b');
    }
    // The set closed the port when it went.
    EXPECT_TRUE(testComPort(12));
}

TEST(Discovery, SilentPortGivesNothingAfterTheWaitingTimeAndIsFreeAgain)
{
    PortDir ports;
    PtyPair pty;
    ports.link(4, pty.slavePath());

    StreamCapture err(std::cerr);
    const double msStart = monotonicMs();
    MeterSet found;
    EXPECT_EQ(findMeter(4, found), nullptr);
    const double msTaken = monotonicMs() - msStart;
    EXPECT_GT(msTaken, 1900.0);
    EXPECT_LT(msTaken, 2300.0);
    // Backspace and character about ten times a second.
    EXPECT_EQ(err.text().size() % 2, 0u);
    EXPECT_GE(err.text().size(), 2u * 15);
    EXPECT_TRUE(testComPort(4));
}

TEST(Discovery, MeterSearchListsMetersInPortOrder)
{
    MeterPorts ports;
    ports.add(7, "7");
    ports.add(3, "3");

    StreamCapture err(std::cerr);
    MeterSet meters;
    findMetersOn({3, 7}, kinds(), meters);
    std::vector<int> found;
    for (const Meter* pMeter : meters.list())
        found.push_back(pMeter->getPort());
    EXPECT_EQ(found, (std::vector<int>{3, 7}));
    ASSERT_EQ(meters.list().size(), 2u);
    EXPECT_DOUBLE_EQ(meters.list().front()->value(), 3.0);
}

// A search that finds nothing says which ports were there but refused.
TEST(Discovery, PortSearchKeepsTheRefusedPortsWithTheirReason)
{
    PortDir ports;
    std::vector<std::unique_ptr<PtyPair>> ptys;
    for (int iPort : {3, 5, 6, 7, 9}) {
        ptys.push_back(std::make_unique<PtyPair>());
        ports.link(iPort, ptys.back()->slavePath());
    }
    ports.link(4, "/nonexistent/ttyX");  // missing: not refused
    std::vector<std::unique_ptr<ComPort>> held;
    for (int iPort : {9, 5, 6, 7}) {
        held.push_back(std::make_unique<ComPort>());
        ASSERT_TRUE(held.back()->open(iPort));
    }
    std::list<unsigned> portlist;
    std::vector<RefusedPort> refused{{1, "stale"}};
    searchComPorts(portlist, refused);
    for (auto& pHeld : held)
        pHeld->close();

    EXPECT_EQ(portlist, (std::list<unsigned>{3}));
    std::vector<int> refusedPorts;
    for (const RefusedPort& port : refused) {
        refusedPorts.push_back(port.iPort);
        EXPECT_EQ(port.sReason, "Der Port wird von einem anderen Programm benutzt.");
    }
    EXPECT_EQ(refusedPorts, (std::vector<int>{5, 6, 7, 9}));
    EXPECT_EQ(refusedPortsText(refused),
              "COM5 bis COM7, COM9: Der Port wird von einem anderen Programm benutzt.\n");
}

TEST(Discovery, RefusedPortsAreListedOneLinePerReason)
{
    const struct {
        std::vector<RefusedPort> refused;
        std::string sText;
    } cases[] = {
        {{}, ""},
        {{{3, "A."}}, "COM3: A.\n"},
        {{{1, "A."}, {2, "A."}}, "COM1, COM2: A.\n"},
        // Reasons in the order of their first port; runs of three shortened.
        {{{1, "A."}, {2, "A."}, {3, "A."}, {5, "B."}, {4, "A."}, {7, "A."}, {8, "A."}, {33, "B."}},
         "COM1 bis COM4, COM7, COM8: A.\nCOM5, COM33: B.\n"},
        {{{30, "A."}, {31, "A."}, {32, "A."}, {33, "A."}, {34, "A."}, {254, "A."}},
         "COM30 bis COM34, COM254: A.\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusedPortsText(c.refused), c.sText);
}

namespace {

// Meters that keep sending while the probe listens, as real ones do: a
// probe at one line reads another kind's frames as noise.
class SendingMeters {
public:
    void add(int iPort, std::vector<unsigned char> frame)
    {
        ptys.push_back(std::make_unique<PtyPair>());
        dir.link(iPort, ptys.back()->slavePath());
        frames.push_back(std::move(frame));
    }
    void start()
    {
        thread = std::thread([this] {
            while (!bStop) {
                for (std::size_t i = 0; i < ptys.size(); ++i)
                    ptys[i]->send(frames[i]);
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
            }
        });
    }
    ~SendingMeters()
    {
        bStop = true;
        if (thread.joinable())
            thread.join();
    }

private:
    PortDir dir;
    std::vector<std::unique_ptr<PtyPair>> ptys;
    std::vector<std::vector<unsigned char>> frames;
    std::atomic<bool> bStop{false};
    std::thread thread;
};

// 1.234 V DC on a DT9062, 3.912 V DC on an FS9922, 1.2345 V DC on an ES51922.
std::vector<unsigned char> dt9062Frame()
{
    const Frame frame = encodeFrame(Display{"1.234", "V", "DC", ""});
    return std::vector<unsigned char>(frame.begin(), frame.end());
}
const std::vector<unsigned char> FS9922_FRAME = {0x2b, 0x33, 0x39, 0x31, 0x32, 0x20, 0x31,
                                                 0x31, 0x00, 0x00, 0x80, 0x27, 0x0d, 0x0a};
const std::vector<unsigned char> ES51922_FRAME = {0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x3b,
                                                  0x30, 0x30, 0x30, 0x3a, 0x30, 0x0d, 0x0a};

}  // namespace

TEST(Discovery, MetersOfEveryKindAreFoundOnOneSearch)
{
    const struct {
        const char* pKinds;
        std::vector<std::string> found;  // "port kind"
    } cases[] = {
        {"", {"3 DT-9062", "4 FS9922", "5 UT61E"}},
        {"ut61d,ut61e", {"4 UT61D", "5 UT61E"}},
        {"es51922", {"5 UT61E"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pKinds);
        SendingMeters meters;
        meters.add(3, dt9062Frame());
        meters.add(4, FS9922_FRAME);
        meters.add(5, ES51922_FRAME);
        meters.start();
        StreamCapture err(std::cerr);
        MeterSet found;
        const double msStart = monotonicMs();
        findMetersOn({3, 4, 5}, kinds(c.pKinds), found);
        // Each line the kinds need gets its share of the probe's time.
        EXPECT_LT(monotonicMs() - msStart, 2300.0);
        std::vector<std::string> got;
        for (const Meter* pMeter : found.list())
            got.push_back(std::to_string(pMeter->getPort()) + " " + pMeter->kindText());
        EXPECT_EQ(got, c.found);
    }
}

TEST(Discovery, PortThatRefusesTheLineOfAKindIsProbedAllTheSame)
{
    // A pseudo-terminal carries no parity: 7O1 is refused, yet the bytes
    // of a meter on it come as they were sent.
    SendingMeters meters;
    meters.add(6, ES51922_FRAME);
    meters.start();
    ComPort port;
    ASSERT_TRUE(port.open(6));
    EXPECT_FALSE(port.init(kinds("ut61e").front().pProtocol->line));
    port.close();

    StreamCapture err(std::cerr);
    MeterSet found;
    findMetersOn({6}, kinds("ut61e"), found);
    ASSERT_EQ(found.list().size(), 1u);
    const Meter& meter = *found.list().front();
    EXPECT_STREQ(meter.kindText(), "UT61E");
    EXPECT_DOUBLE_EQ(meter.value(), 1.2345);
    EXPECT_STREQ(meter.unit(), "V");
}
