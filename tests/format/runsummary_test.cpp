// The summary at the end of a run: what the readings came to, as a table
// and as JSON.

#include "runsummary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

Reading reading(double dValue, const char* pUnit, const char* pCurrent,
                Reading::Shown shown = Reading::NUMBER)
{
    Reading r;
    r.dValue = dValue;
    r.shown = shown;
    std::strcpy(r.sUnit, pUnit);
    std::strcpy(r.sCurrent, pCurrent);
    return r;
}

// Two meters: one autoranging from mV to V, with an overload and a display
// of letters among its readings and two spoilt frames; one that sent
// nothing that was a number and was silent for 12.5 s.
RunSummary twoMeters()
{
    const double INF = std::numeric_limits<double>::infinity();
    const double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
    ReadingTally volts;
    volts.add(reading(950, "mV", "DC"), 0);
    volts.add(reading(1.05, "V", "DC"), 1);
    volts.add(reading(INF, "V", "DC", Reading::OVERLOAD), 1);
    volts.add(reading(1.25, "V", "DC"), 2);
    volts.add(reading(NOT_A_NUMBER, "V", "DC", Reading::TEXT), 2);
    volts.add(reading(-0.5, "V", "AC"), 2);
    ReadingTally letters;
    letters.add(reading(NOT_A_NUMBER, "\xF8" "C", "", Reading::TEXT), 0);
    return RunSummary{3725000, {{3, "DT-9062", volts, 0}, {12, "UT61E", letters, 12500}}};
}

TEST(RunSummary, TablesInGermanAlignedByColumn)
{
    EXPECT_EQ(summaryText(twoMeters()),
              "Zusammenfassung der Messung (01:02:05):\n"
              "Port   Ger\x84t    Messwerte  ohne Messdaten  gest\x94rte Rahmen\n"
              "COM3   DT-9062          6        00:00:00                2\n"
              "COM12  UT61E            1        00:00:12                0\n"
              "\n"
              "Port   Einheit  Anzahl  Minimum  Maximum  Mittelwert\n"
              "COM3   mV DC         1      950      950         950\n"
              "COM3   V DC          2     1.05     1.25        1.15\n"
              "COM3   V AC          1     -0.5     -0.5        -0.5\n");
}

TEST(RunSummary, OneJsonObjectInAscii)
{
    RunSummary summary = twoMeters();
    summary.meters[1].tally.add(reading(21.5, "\xF8" "C", ""), 0);
    EXPECT_EQ(summaryJson(summary),
              "{\"summary\":{\"duration\":3725.000,\"meters\":["
              "{\"port\":\"COM3\",\"kind\":\"DT-9062\",\"readings\":6,\"silent\":0.000,"
              "\"spoilt\":2,\"units\":["
              "{\"unit\":\"mV\",\"current\":\"DC\",\"count\":1,\"min\":950,\"max\":950,\"mean\":950},"
              "{\"unit\":\"V\",\"current\":\"DC\",\"count\":2,\"min\":1.05,\"max\":1.25,"
              "\"mean\":1.15},"
              "{\"unit\":\"V\",\"current\":\"AC\",\"count\":1,\"min\":-0.5,\"max\":-0.5,"
              "\"mean\":-0.5}]},"
              "{\"port\":\"COM12\",\"kind\":\"UT61E\",\"readings\":2,\"silent\":12.500,"
              "\"spoilt\":0,\"units\":["
              "{\"unit\":\"\\u00b0C\",\"current\":\"\",\"count\":1,\"min\":21.5,\"max\":21.5,"
              "\"mean\":21.5}]}]}}");
}

}  // namespace
