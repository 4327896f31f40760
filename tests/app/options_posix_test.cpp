// The words whose meaning Linux gives them.

#include <gtest/gtest.h>

#include "optionsoutcome.h"

TEST(Options, SystemWords)
{
    expectOutcomes({
        // There "/?" is a word like any other.
        {{"/?"}, Outcome()},
        // A device path is a port word where it is no option argument.
        {{"/dev/ttyUSB0", "COM3", "-f", "/dev/ttyUSB1", "-i", "/dev/x", "/dev/ttyACM0"},
         with([](Outcome& o) {
             o.ports = {"/dev/ttyUSB0", "COM3", "/dev/ttyACM0"};
             o.sFilename = "/dev/ttyUSB1";
             o.intervall = 0;
         })},
        {{"-c", "--", "/dev/ttyS1", "-s"},
         with([](Outcome& o) { o.ports = {"/dev/ttyS1"}; o.bChangeOnly = true; })},
    });
}
