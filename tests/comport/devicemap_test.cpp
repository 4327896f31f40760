#include "comport_posix.h"

#include <gtest/gtest.h>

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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "port " << c.port << " dir "
                                        << (c.sPortDir ? c.sPortDir : "(none)"));
        EXPECT_EQ(comDevicePath(c.port, c.sPortDir), c.sExpected);
    }
}
