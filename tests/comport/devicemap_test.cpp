#include "commandline.h"
#include "comport_linux.h"
#include "ptypair.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

TEST(DeviceMap, PortNumbersNameDevices)
{
    struct Case {
        int port;
        const char* sPortDir;
        const char* sExpected;
    };
    const Case cases[] = {
        {1, nullptr, "/dev/ttyS0"},
        {32, nullptr, "/dev/ttyS31"},
        {33, nullptr, "/dev/ttyUSB0"},
        {64, nullptr, "/dev/ttyUSB31"},
        {65, nullptr, "/dev/ttyACM0"},
        {96, nullptr, "/dev/ttyACM31"},
        {97, nullptr, ""},
        {254, nullptr, ""},
        {0, nullptr, ""},
        {-1, nullptr, ""},
        {-33, nullptr, ""},
        // In a port folder every digit of the number counts.
        {3, "/x", "/x/com3"},
        {12, "/x", "/x/com12"},
        {254, "/x", "/x/com254"},
        {1000, "/x", "/x/com1000"},
        {0, "/x", ""},
        {-1, "/x", ""},
        // An empty folder name is a folder that does not exist.
        {3, "", ""},
        {1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "port " << c.port << " dir "
                                        << (c.sPortDir ? c.sPortDir : "(none)"));
        EXPECT_EQ(comDevicePath(c.port, c.sPortDir), c.sExpected);
    }
}

// A device named by its path finds the port whose folder entry leads to
// the same device, however either name gets there.
TEST(DeviceMap, DevicePathsFindTheirPortThroughTheFolder)
{
    PortDir ports;
    PtyPair first;
    PtyPair second;
    ports.link(12, second.slavePath());
    ports.link(5, first.slavePath());
    ports.link(3, first.slavePath());  // two names for one device: the lower
    ports.link(7, "/nonexistent/ttyX");
    ports.plainFile(9);
    const std::string sAlias = ports.path() + "/alias";
    ASSERT_EQ(symlink(second.slavePath().c_str(), sAlias.c_str()), 0);

    const struct {
        std::string sPath;
        int iPort;
    } cases[] = {
        {first.slavePath(), 3},
        {second.slavePath(), 12},
        {"/dev/../" + sAlias, 12},            // through a link of one's own
        {"/dev/../" + ports.path() + "/com12", 12},
        {"/dev/../" + ports.path() + "/com9", 9},  // there; opening tells it is no port
        {"/dev/null", 0},
        {"/dev/nonexistent/ttyUSB0", 0},
        {"/dev/../nonexistent/ttyX", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(devicePathPort(c.sPath), c.iPort) << c.sPath;

    // Without a folder only the devices of the fixed table have numbers.
    const char* sFolder = std::getenv("TALLYVOLT_PORTS");
    const std::string sKept = sFolder ? sFolder : "";
    unsetenv("TALLYVOLT_PORTS");
    EXPECT_EQ(devicePathPort(first.slavePath()), 0);
    EXPECT_EQ(devicePathPort("/dev/null"), 0);
    // An empty value still names a folder: nothing is opened, no device
    // has a number.
    setenv("TALLYVOLT_PORTS", "", 1);
    ASSERT_NE(portFolder(), nullptr);
    EXPECT_STREQ(portFolder(), "");
    EXPECT_EQ(devicePathPort(first.slavePath()), 0);
    setenv("TALLYVOLT_PORTS", sKept.c_str(), 1);
    unlink(sAlias.c_str());
}
