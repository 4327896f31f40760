#include <gtest/gtest.h>

#include <iostream>
#include <list>
#include <memory>
#include <vector>

#include "comport.h"
#include "discovery.h"
#include "meterports.h"
#include "ptypair.h"
#include "streamcapture.h"


TEST(Discovery, NumbersWithoutDeviceGiveNothing)
{
    PortDir ports;
    for (int iPort : {0, -1, 3, 255}) {
        SCOPED_TRACE(iPort);
        EXPECT_FALSE(testComPort(iPort));
        EXPECT_EQ(getDt9062Ptr(iPort), nullptr);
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
    Dt9062List dt9062list;
    Dt9062* pDt9062 = getDt9062Ptr(12);
    ASSERT_NE(pDt9062, nullptr);
    dt9062list.push_back(pDt9062);
    EXPECT_EQ(pDt9062->getPort(), 12);
    EXPECT_DOUBLE_EQ(pDt9062->value(), 1.234);
    EXPECT_STREQ(pDt9062->unit(), "V");
    // The found meter holds its port: a second probe cannot have it.
    EXPECT_FALSE(testComPort(12));
    EXPECT_EQ(getDt9062Ptr(12), nullptr);
    // The spinner turned once per attempt.
    ASSERT_FALSE(err.text().empty());
    EXPECT_EQ(err.text()[0], '\b');

    releaseDt9062(dt9062list);
    EXPECT_TRUE(dt9062list.empty());
    EXPECT_TRUE(testComPort(12));
}

TEST(Discovery, SilentPortGivesNothingAfterTheWaitingTimeAndIsFreeAgain)
{
    PortDir ports;
    PtyPair pty;
    ports.link(4, pty.slavePath());

    StreamCapture err(std::cerr);
    const double msStart = monotonicMs();
    EXPECT_EQ(getDt9062Ptr(4), nullptr);
    const double msTaken = monotonicMs() - msStart;
    EXPECT_GT(msTaken, 1000.0);
    EXPECT_LT(msTaken, 2300.0);
    // Backspace and character for each attempt, each attempt ~60 ms.
    EXPECT_EQ(err.text().size() % 2, 0u);
    EXPECT_GE(err.text().size(), 2u * 10);
    EXPECT_TRUE(testComPort(4));
}

TEST(Discovery, MeterSearchListsMetersInPortOrder)
{
    MeterPorts ports;
    ports.add(7, "7");
    ports.add(3, "3");

    StreamCapture err(std::cerr);
    Dt9062List dt9062list;
    searchDt9062(dt9062list);
    std::vector<int> found;
    for (const Dt9062* pDt9062 : dt9062list)
        found.push_back(pDt9062->getPort());
    EXPECT_EQ(found, (std::vector<int>{3, 7}));
    ASSERT_EQ(dt9062list.size(), 2u);
    EXPECT_DOUBLE_EQ(dt9062list.front()->value(), 3.0);
    releaseDt9062(dt9062list);
}
