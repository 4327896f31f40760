// The ticks of the time axis for short and long runs, and the round ticks
// of the value axes.

#include "ticks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::vector<std::string> labels(const Axis& axis)
{
    std::vector<std::string> s;
    for (const Tick& tick : axis.ticks)
        s.push_back(tick.sLabel);
    return s;
}

// One run and the axis expected for it. dFirst and dLast are seconds since the start for ELAPSED,
// seconds since midnight for CLOCK and line numbers for LINE.
struct TimeCase {
    const char* pName;
    double dFirst;
    double dLast;
    TimeKind kind;
    std::vector<std::string> labels;
    std::string sTitle;
};

// GoogleTest finds this overload through the argument's namespace and shows the case's name in
// failures instead of the struct's bytes.
void PrintTo(const TimeCase& c, std::ostream* os)
{
    *os << c.pName;
}

// Ticks lie on whole steps inside the run, not at its ends: 3 to 250 seconds gives 0:30 to 4:00.
// ClockPastMidnight runs from 23:43:20 to 00:01:40, so its labels start at 23:44 and wrap to
// 00:00. OneInstant still expects an axis with some width.
const TimeCase TIME_CASES[] = {
    {"FifteenSeconds", 0, 15, TimeKind::ELAPSED, {"0", "2", "4", "6", "8", "10", "12", "14"},
     "Zeit seit Start [s]"},
    {"TwoMinutes", 0, 120, TimeKind::ELAPSED, {"0", "15", "30", "45", "60", "75", "90", "105", "120"},
     "Zeit seit Start [s]"},
    {"FourMinutes", 3, 250, TimeKind::ELAPSED, {"0:30", "1:00", "1:30", "2:00", "2:30", "3:00", "3:30", "4:00"},
     "Zeit seit Start [min:s]"},
    {"AnHour", 0, 3600, TimeKind::ELAPSED,
     {"0:00", "0:10", "0:20", "0:30", "0:40", "0:50", "1:00"}, "Zeit seit Start [h:min]"},
    {"ThreeDays", 0, 3 * 86400, TimeKind::ELAPSED,
     {"0:00", "12:00", "24:00", "36:00", "48:00", "60:00", "72:00"}, "Zeit seit Start [h:min]"},
    {"ClockSeconds", 9 * 3600 + 5 * 60 + 7, 9 * 3600 + 5 * 60 + 19, TimeKind::CLOCK,
     {"09:05:08", "09:05:10", "09:05:12", "09:05:14", "09:05:16", "09:05:18"}, "Uhrzeit"},
    {"ClockPastMidnight", 86400 - 1000, 86400 + 100, TimeKind::CLOCK,
     {"23:44", "23:46", "23:48", "23:50", "23:52", "23:54", "23:56", "23:58", "00:00"}, "Uhrzeit"},
    {"Lines", 1, 100000, TimeKind::LINE,
     {"10000", "20000", "30000", "40000", "50000", "60000", "70000", "80000", "90000", "100000"},
     "Datenzeile"},
    {"OneInstant", 5, 5, TimeKind::ELAPSED, {"5", "6"}, "Zeit seit Start [s]"},
};

class TimeTicks : public testing::TestWithParam<TimeCase> {};

TEST_P(TimeTicks, WholeUnitsAsTheRunNeeds)
{
    const TimeCase& c = GetParam();
    const Axis axis = timeAxis(c.dFirst, c.dLast, c.kind, 10);
    EXPECT_EQ(labels(axis), c.labels);
    EXPECT_EQ(axis.sTitle, c.sTitle);
    // A time axis begins exactly at the first time, while a value axis is widened to the next
    // tick.
    EXPECT_EQ(axis.dLow, c.dFirst);
    EXPECT_GT(axis.dHigh, axis.dLow);
    for (const Tick& tick : axis.ticks) {
        EXPECT_GE(tick.dAt, axis.dLow);
        EXPECT_LE(tick.dAt, axis.dHigh);
    }
}

// The lambda makes pName part of the test's name, so the names must be unique and free of blanks
// and punctuation.
INSTANTIATE_TEST_SUITE_P(Runs, TimeTicks, testing::ValuesIn(TIME_CASES),
                         [](const auto& info) { return std::string(info.param.pName); });

// One range of values and the labels expected for it; dMin above dMax means that there are no
// values.
struct ValueCase {
    const char* pName;
    double dMin;
    double dMax;
    std::string sUnit;
    char cDecimal;
    std::vector<std::string> labels;
};

void PrintTo(const ValueCase& c, std::ostream* os)
{
    *os << c.pName;
}

// The ends go outward to a whole step: -0.5 to 0.5 with steps of 0.2 runs from -0.6 to 0.6, and
// its middle label must be 0,0 without a minus sign. A steady 1.5 is widened to 1.3 to 1.7.
const ValueCase VALUE_CASES[] = {
    {"Resistance", 0.998, 2.205, "kOhm", '.',
     {"0.5 kOhm", "1.0 kOhm", "1.5 kOhm", "2.0 kOhm", "2.5 kOhm"}},
    {"AroundZeroWithComma", -0.5, 0.5, "mV", ',',
     {"-0,6 mV", "-0,4 mV", "-0,2 mV", "0,0 mV", "0,2 mV", "0,4 mV", "0,6 mV"}},
    {"SteadyReading", 1.5, 1.5, "V", '.',
     {"1.3 V", "1.4 V", "1.5 V", "1.6 V", "1.7 V"}},
    {"Large", 0, 1950, "Hz", '.', {"0 Hz", "500 Hz", "1000 Hz", "1500 Hz", "2000 Hz", "2500 Hz"}},
    {"NoUnit", 20, 21, "", '.', {"19.5", "20.0", "20.5", "21.0", "21.5"}},
    {"NothingToShow", INFINITY, -INFINITY, "V", '.', {"0.0 V", "0.2 V", "0.4 V", "0.6 V", "0.8 V", "1.0 V", "1.2 V"}},
};

class ValueTicks : public testing::TestWithParam<ValueCase> {};

TEST_P(ValueTicks, RoundStepsCoveringTheValues)
{
    const ValueCase& c = GetParam();
    const Axis axis = valueAxis(c.dMin, c.dMax, c.sUnit, c.cDecimal, 7);
    EXPECT_EQ(labels(axis), c.labels);
    EXPECT_EQ(axis.dLow, axis.ticks.front().dAt);
    EXPECT_EQ(axis.dHigh, axis.ticks.back().dAt);
    // Without values dMin is INFINITY and dMax -INFINITY; no axis covers those, so only the labels
    // and the end ticks are checked.
    if (c.dMin <= c.dMax) {
        EXPECT_LE(axis.dLow, c.dMin);
        EXPECT_GE(axis.dHigh, c.dMax);
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, ValueTicks, testing::ValuesIn(VALUE_CASES),
                         [](const auto& info) { return std::string(info.param.pName); });

}  // namespace
