// The port list: what it finds on pseudo-terminal ports, and its table.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "comport.h"
#include "frameencoder.h"
#include "portlist.h"
#include "runsettings.h"
#include "ptypair.h"

namespace {

// Port 3 with a meter that has sent, 4 and 8 silent, 5 held by another
// program, 6 a plain file (no port at all).
class PortListTest : public testing::Test {
protected:
    void SetUp() override
    {
        const Frame frame = encodeFrame(Display{"1.234", "V", "DC", ""});
        for (int iPort : {3, 4, 5, 8}) {
            ptys[iPort] = std::make_unique<PtyPair>();
            ports.link(iPort, ptys[iPort]->slavePath());
        }
        for (int i = 0; i < 3; ++i)
            ptys[3]->send(frame.data(), frame.size());
        ports.plainFile(6);
        ASSERT_TRUE(holder.open(5));
    }
    void TearDown() override { holder.close(); }

    std::string device(int iPort) const { return ptys[iPort]->slavePath(); }

    PortDir ports;
    std::unique_ptr<PtyPair> ptys[9];
    ComPort holder;
};

const std::string IN_USE = "Der Port wird von einem anderen Programm benutzt.";

// The silent ports wait out the 2 s together, not one after the other.
TEST_F(PortListTest, EveryPortThereWithItsStateInOneWaitingTime)
{
    const double msStart = monotonicMs();
    const std::vector<PortState> states = surveyPorts({}, RunSettings().kinds);
    const double msTaken = monotonicMs() - msStart;
    EXPECT_GT(msTaken, 1900.0);
    EXPECT_LT(msTaken, 3500.0);

    ASSERT_EQ(states.size(), 4u);
    const struct {
        const char* pName;
        int iPort;
        PortState::Kind kind;
        std::string sReason;
    } expected[] = {
        {"COM3", 3, PortState::METER, ""},
        {"COM4", 4, PortState::SILENT, ""},
        {"COM5", 5, PortState::REFUSED, IN_USE},
        {"COM8", 8, PortState::SILENT, ""},
    };
    for (std::size_t i = 0; i < states.size(); ++i) {
        SCOPED_TRACE(expected[i].pName);
        EXPECT_EQ(states[i].sName, expected[i].pName);
        EXPECT_EQ(states[i].sDevice, device(expected[i].iPort));
        EXPECT_EQ(states[i].kind, expected[i].kind);
        EXPECT_EQ(states[i].sReason, expected[i].sReason);
    }
    // The look leaves every port it opened free again.
    for (int iPort : {3, 4, 8}) {
        ComPort com;
        EXPECT_TRUE(com.open(iPort)) << iPort;
        com.close();
    }
}

// Named ports in the order typed, each once; one that is not there says so.
TEST_F(PortListTest, NamedPortsOnlyInTheOrderTyped)
{
    const std::vector<PortState> states =
        surveyPorts({"COM8", "COM9", device(3), "com3", "/dev/nowhere"}, RunSettings().kinds);
    ASSERT_EQ(states.size(), 4u);
    EXPECT_EQ(states[0].sName, "COM8");
    EXPECT_EQ(states[0].kind, PortState::SILENT);
    EXPECT_EQ(states[1].sName, "COM9");
    EXPECT_EQ(states[1].kind, PortState::ABSENT);
    EXPECT_EQ(states[1].sDevice, "");
    EXPECT_EQ(states[2].sName, device(3));
    EXPECT_EQ(states[2].kind, PortState::METER);
    EXPECT_EQ(states[3].sName, "/dev/nowhere");
    EXPECT_EQ(states[3].kind, PortState::ABSENT);
}

TEST(PortListText, ColumnsAsWideAsTheirLongestEntry)
{
    const std::vector<PortState> states = {
        {"COM3", "/dev/ttyUSB0", PortState::METER, "", "DT-9062"},
        {"COM12", "/dev/ttyS11", PortState::SILENT, "", ""},
        {"COM33", "/dev/ttyUSB0", PortState::REFUSED, "Zugriff verweigert.", ""},
        {"COM99", "", PortState::ABSENT, "", ""},
    };
    EXPECT_EQ(portListText(states), "Port   Ger\x84t         Zustand\n"
                                    "COM3   /dev/ttyUSB0  frei, DT-9062 sendet\n"
                                    "COM12  /dev/ttyS11   frei, keine Messdaten\n"
                                    "COM33  /dev/ttyUSB0  Zugriff verweigert.\n"
                                    "COM99                existiert nicht.\n");
    // Where ports have no device path there is no column for it.
    EXPECT_EQ(portListText({{"COM5", "", PortState::METER, "", "UT61E"}}),
              "Port  Zustand\nCOM5  frei, UT61E sendet\n");
    EXPECT_EQ(portListText({}), "Keine COM-Ports gefunden!\n");
}

}  // namespace
