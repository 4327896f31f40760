#include "simscript.h"

#include <gtest/gtest.h>

namespace {

TEST(SimScript, StepsCycleByTheirSeconds)
{
    SimScript script;
    std::string error;
    ASSERT_TRUE(script.parse("1.234,V,DC@2;-0.5,mV,AC,hold@0.5;7", error)) << error;
    const struct {
        double dElapsed;
        const char* sDigits;
        const char* sUnit;
    } cases[] = {
        {0.0, "1.234", "V"}, {1.99, "1.234", "V"}, {2.0, "-0.5", "mV"}, {2.4, "-0.5", "mV"},
        {2.5, "7", ""},      {3.49, "7", ""},      {3.5, "1.234", "V"}, {35.0 + 2.1, "-0.5", "mV"},
    };
    for (const auto& c : cases) {
        Display display = script.displayAt(c.dElapsed);
        EXPECT_EQ(display.digits, c.sDigits) << c.dElapsed;
        EXPECT_EQ(display.unit, c.sUnit) << c.dElapsed;
    }
}

TEST(SimScript, RampAdvancesEachRoundAndWraps)
{
    const struct {
        const char* sScript;
        double dElapsed;
        const char* sDigits;
    } cases[] = {
        {"ramp:1.000:0.005,V", 0.5, "1.000"},
        {"ramp:1.000:0.005,V", 1.5, "1.005"},
        {"ramp:1.000:0.005,V", 200.0, "2.000"},
        {"ramp:-0.5:0.1", 4.0, "-0.1"},
        {"ramp:-0.5:0.1", 5.0, "0.0"},
        {"ramp:0.05:-0.02", 3.0, "-0.01"},
        {"ramp:9998:1", 1.0, "9999"},
        {"ramp:9998:1", 2.0, "9998"},
        {"ramp:-9.998:-0.001", 1.0, "-9.999"},
        {"ramp:-9.998:-0.001", 2.0, "-9.998"},
        {"ramp:20.0:1,degC@2;1,V", 3.5, "21.0"},
        {"ramp:5:0", 99.0, "5"},
    };
    for (const auto& c : cases) {
        SimScript script;
        std::string error;
        ASSERT_TRUE(script.parse(c.sScript, error)) << c.sScript << ": " << error;
        EXPECT_EQ(script.displayAt(c.dElapsed).digits, c.sDigits) << c.sScript << " at " << c.dElapsed;
    }
}

TEST(SimScript, CountShowsTheFrameNumber)
{
    SimScript script;
    std::string error;
    ASSERT_TRUE(script.parse("count,V,DC", error)) << error;
    for (long iFrame : {1L, 42L, 9999L, 10000L, 10001L}) {
        Display display = script.displayAt(123.0, iFrame);
        EXPECT_EQ(display.digits, std::to_string(iFrame % 10000)) << iFrame;
        EXPECT_EQ(display.unit, "V");
        EXPECT_EQ(display.current, "DC");
    }
}

TEST(SimScript, RefusesBadScripts)
{
    for (const char* bad : {"1.234@0", "1.234@x", "1.234@", "1.234,Q", "ramp:1.2345:1",
                            "ramp:1:0.1", "ramp:1", "ramp:x:1", "ramp:10000:1", "counter", "count:1"}) {
        SimScript script;
        std::string error;
        EXPECT_FALSE(script.parse(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

}  // namespace
