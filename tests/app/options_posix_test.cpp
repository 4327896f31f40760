// The words whose meaning Linux gives them.

#include <gtest/gtest.h>

#include "optionsoutcome.h"

TEST(Options, SystemWords)
{
    expectOutcomes({
        // There "/?" is a path like any other, which names no port.
        {{"/?"}, with([](Outcome& o) { o.ports = {"/?"}; })},
        // A path is a port word where it is no option argument, also
        // outside /dev: it is looked up, never passed over for a search.
        {{"dev/ttyUSB0", "./meter", "/de", "ttyUSB0"},
         with([](Outcome& o) { o.ports = {"dev/ttyUSB0", "./meter", "/de"}; })},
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
