// The line templates with meters on real ports, which give the tags #p
// their names.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "comport.h"
#include "frameencoder.h"
#include "linetemplatefixture.h"
#include "ptypair.h"

namespace {

using namespace std::string_literals;

// The fixture's class is this file's own: its suite needs a name of its own.
using LineTemplatePortsTest = LineTemplateTest;

// The built-in templates over two meters on ports 3 and 5. A stream that
// is rewound and written again shows the new line up to its NUL, whatever
// of a longer line before stays behind it.
TEST_F(LineTemplatePortsTest, ExpandsTheDefaultHeaderAndDataLine)
{
    PortDir portDir;
    PtyPair pty3;
    PtyPair pty5;
    portDir.link(3, pty3.slavePath());
    portDir.link(5, pty5.slavePath());
    ComPort port3;
    ComPort port5;
    ASSERT_TRUE(port3.open(3));
    ASSERT_TRUE(port5.open(5));
    addMeter({"1.5", "V", "DC", ""}).connect(port3);
    addMeter({"0.154", "A", "DC", ""}).connect(port5);

    EXPECT_EQ(expand("Start am #d um #t Uhr\nNr.\tZeit\t\t{#p [#u]\t}"),
              "Start am 5.3.2024 um 09:05:07 Uhr\nNr.\tZeit\t\tCOM3 [V]\tCOM5 [A]\t");

    const char* pLine = "#n\t#e\t{#v(5)\t\t}";
    EXPECT_EQ(expand(pLine), "1\t00:01:05\t  1.5\t\t0.154\t\t");

    Frame frame = encodeFrame({"2", "V", "DC", ""});
    meters.front().setFrame(frame.data());
    tClock += 1000;
    EXPECT_EQ(expand(pLine), "2\t00:01:06\t    2\t\t0.154\t\t");

    port3.close();
    port5.close();
}

}  // namespace
