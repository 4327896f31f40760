// The words whose meaning Windows gives them.

#include <gtest/gtest.h>

#include "optionsoutcome.h"

TEST(Options, SystemWords)
{
    expectOutcomes({
        // "/?" asks for the help, as --help does.
        {{"/?"}, with([](Outcome& o) { o.request = CommandRequest::HELP; })},
        {{"-c", "/?", "-s"},
         with([](Outcome& o) { o.request = CommandRequest::HELP; o.bChangeOnly = true; })},
        // Ports are COMn alone: a Linux device path is no port word.
        {{"/dev/ttyUSB0", "COM3", "-f", "/dev/ttyUSB1", "-i", "/dev/x", "/dev/ttyACM0"},
         with([](Outcome& o) {
             o.ports = {"COM3"};
             o.sFilename = "/dev/ttyUSB1";
             o.intervall = 0;
         })},
        {{"-c", "--", "/dev/ttyS1", "-s"}, with([](Outcome& o) { o.bChangeOnly = true; })},
        {{"dev/ttyUSB0", "./meter", "/de"}, Outcome()},
    });
}
