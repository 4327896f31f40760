#include <gtest/gtest.h>

#include <iostream>
#include <list>
#include <memory>
#include <vector>

#include "comport.h"
#include "discovery.h"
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
