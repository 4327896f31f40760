#include "formattedtime.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>

#include "berlintime.h"

namespace {

using FormattedTimeTest = BerlinTime;

std::string printed(time_t t, const char* pFormat)
{
    FormattedTime ts;
    ts.setFormat(pFormat);
    std::ostringstream os;
    os << ts(t);
    return os.str();
}

struct FormatCase {
    const char* pText;
    const char* pAccepted;
    int iLength;
    const char* pExample;  // 9:05:07 in the morning
};

// The list in the order setFormat tries it, each entry followed by what a
// template puts behind it.
const FormatCase FORMAT_CASES[] = {
    {"hh:mm:ss)", "hh:mm:ss", 8, "09:05:07"},
    {"h:mm:ss)", "h:mm:ss", 7, "9:05:07"},
    {"hh:mm)", "hh:mm", 5, "09:05"},
    {"h:mm)", "h:mm", 4, "9:05"},
    {"hhmmss).txt", "hhmmss", 6, "090507"},
    {"hhmm)", "hhmm", 4, "0905"},
    // The longest format that the text begins with wins.
    {"hh:mm:s", "hh:mm", 5, "09:05"},
    {"h:mm:ss", "h:mm:ss", 7, "9:05:07"},
    {"hhmms", "hhmm", 4, "0905"},
};

TEST_F(FormattedTimeTest, AcceptsTheFirstFormatTheTextBeginsWith)
{
    for (const FormatCase& c : FORMAT_CASES) {
        SCOPED_TRACE(c.pText);
        FormattedTime ts;
        EXPECT_TRUE(ts.setFormat(c.pText));
        EXPECT_STREQ(ts.getFormat(), c.pAccepted);
        EXPECT_EQ(ts.getFormatLength(), c.iLength);
        EXPECT_STREQ(ts(MARCH_5_2024_090507).str(), c.pExample);
        EXPECT_EQ(printed(MARCH_5_2024_090507, c.pText), c.pExample);
    }
}

TEST_F(FormattedTimeTest, RefusesAnythingElseAndKeepsItsFormat)
{
    const char* const refused[] = {"", "h", "hh", "hh:", "hh:m", "HH:MM", "mm:ss", " hh:mm"};
    for (const char* pText : refused) {
        SCOPED_TRACE(pText);
        FormattedTime ts;
        ts.setFormat("h:mm");
        EXPECT_FALSE(ts.setFormat(pText));
        EXPECT_STREQ(ts.getFormat(), "h:mm");
        EXPECT_EQ(ts.getFormatLength(), 4);
    }
    FormattedTime ts;
    EXPECT_FALSE(ts.setFormat(nullptr));
    EXPECT_STREQ(ts.getFormat(), "hh:mm:ss");
    EXPECT_EQ(ts.getFormatLength(), 8);
}

struct TimeCase {
    time_t t;
    const char* pFormat;
    const char* pText;
};

// Up to one year a time counts as elapsed seconds, with hours that go on
// past a day; beyond it, as a point in time shown as the local time of day.
const TimeCase TIME_CASES[] = {
    {0, "hh:mm:ss", "00:00:00"},
    {0, "h:mm", "0:00"},
    {65, "hh:mm:ss", "00:01:05"},
    {90061, "hh:mm:ss", "25:01:01"},
    {90061, "hhmm", "2501"},
    {360000, "hh:mm:ss", "100:00:00"},
    {31536000, "hh:mm:ss", "8760:00:00"},
    {31536001, "hh:mm:ss", "01:00:01"},  // 1 January 1971, 00:00:01 UTC
    {MARCH_5_2024_090507, "h:mm:ss", "9:05:07"},
    // Daylight saving begins: 01:59:59 CET is followed by 03:00:00 CEST.
    {MARCH_31_2024_015959, "hh:mm:ss", "01:59:59"},
    {MARCH_31_2024_015959 + 1, "hh:mm:ss", "03:00:00"},
    {DECEMBER_31_2024_2330_UTC, "hh:mm", "00:30"},
    // A clock set back while measuring.
    {-5, "hh:mm:ss", "-00:00:05"},
    {-90061, "h:mm", "-25:01"},
};

TEST_F(FormattedTimeTest, PrintsElapsedTimeOrTimeOfDay)
{
    for (const TimeCase& c : TIME_CASES) {
        SCOPED_TRACE(c.pText);
        EXPECT_EQ(printed(c.t, c.pFormat), c.pText);
    }
}

// str() keeps at most 11 characters; the stream gets the whole text.
TEST_F(FormattedTimeTest, StrCutsWhatItCannotHold)
{
    FormattedTime ts;
    EXPECT_STREQ(ts(-31536000).str(), "-8760:00:00");

    time_t tLowest = std::numeric_limits<time_t>::min();
    EXPECT_STREQ(ts(tLowest).str(), "-2562047788");
    EXPECT_EQ(printed(tLowest, "hh:mm:ss"), "-2562047788015215:30:08");
}

TEST_F(FormattedTimeTest, LeavesZeroFillAndNoWidthOnTheStream)
{
    std::ostringstream os;
    os.width(15);
    FormattedTime ts;
    os << ts(65) << '|' << 7;
    EXPECT_EQ(os.str(), "00:01:05|7");
    EXPECT_EQ(os.fill(), '0');
    EXPECT_EQ(os.width(), 0);
}

} // namespace
