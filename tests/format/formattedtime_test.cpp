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
    // A time given in whole seconds has a fraction of zero.
    {"hh:mm:ss.sss)", "hh:mm:ss.sss", 12, "09:05:07.000"},
    {"hh:mm:ss.ss)", "hh:mm:ss.ss", 11, "09:05:07.00"},
    {"hh:mm:ss.s)", "hh:mm:ss.s", 10, "09:05:07.0"},
    {"h:mm:ss.sss)", "h:mm:ss.sss", 11, "9:05:07.000"},
    {"h:mm:ss.ss)", "h:mm:ss.ss", 10, "9:05:07.00"},
    {"h:mm:ss.s)", "h:mm:ss.s", 9, "9:05:07.0"},
    // The longest format that the text begins with wins.
    {"hh:mm:ss.ssss", "hh:mm:ss.sss", 12, "09:05:07.000"},
    {"hh:mm:ss.)", "hh:mm:ss", 8, "09:05:07"},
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

std::string printedMs(long long iMs, const char* pFormat)
{
    FormattedTime ts;
    ts.setFormat(pFormat);
    std::ostringstream os;
    os << ts(Milliseconds{iMs});
    return os.str();
}

constexpr long long MARCH_5_2024_090507_MS = MARCH_5_2024_090507 * 1000LL;

// Fractions are cut, not rounded, so that no digit ever carries into the
// second; formats without one drop it.
TEST_F(FormattedTimeTest, PrintsMillisecondsOfTimeOfDayAndElapsedTime)
{
    const struct {
        long long iMs;
        const char* pFormat;
        const char* pText;
    } cases[] = {
        {MARCH_5_2024_090507_MS + 123, "hh:mm:ss.sss", "09:05:07.123"},
        {MARCH_5_2024_090507_MS + 123, "hh:mm:ss.ss", "09:05:07.12"},
        {MARCH_5_2024_090507_MS + 123, "h:mm:ss.s", "9:05:07.1"},
        {MARCH_5_2024_090507_MS + 7, "hh:mm:ss.sss", "09:05:07.007"},
        {MARCH_5_2024_090507_MS + 7, "hh:mm:ss.ss", "09:05:07.00"},
        {MARCH_5_2024_090507_MS + 999, "hh:mm:ss.s", "09:05:07.9"},
        {MARCH_5_2024_090507_MS + 999, "hh:mm:ss", "09:05:07"},
        {MARCH_5_2024_090507_MS + 999, "hhmmss", "090507"},
        {0, "hh:mm:ss.sss", "00:00:00.000"},
        {123, "hh:mm:ss.sss", "00:00:00.123"},
        {90061050, "h:mm:ss.ss", "25:01:01.05"},
        {31536000999, "hh:mm:ss.sss", "8760:00:00.999"},
        {31536001000, "hh:mm:ss.sss", "01:00:01.000"},
        // A clock set back: the minus stays also for less than a second.
        {-1500, "hh:mm:ss.s", "-00:00:01.5"},
        {-500, "hh:mm:ss.sss", "-00:00:00.500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pText);
        EXPECT_EQ(printedMs(c.iMs, c.pFormat), c.pText);
    }
}

TEST_F(FormattedTimeTest, SecondsAfterMillisecondsHaveNoFractionLeft)
{
    FormattedTime ts;
    ts.setFormat("hh:mm:ss.sss");
    ts(Milliseconds{1500});
    EXPECT_STREQ(ts(time_t{2}).str(), "00:00:02.000");
}

// str() keeps at most 15 characters; the stream gets the whole text.
TEST_F(FormattedTimeTest, StrCutsWhatItCannotHold)
{
    FormattedTime ts;
    EXPECT_STREQ(ts(-31536000).str(), "-8760:00:00");
    ts.setFormat("hh:mm:ss.sss");
    EXPECT_STREQ(ts(Milliseconds{-31536000999}).str(), "-8760:00:00.999");
    ts.setFormat("hh:mm:ss");

    time_t tLowest = std::numeric_limits<time_t>::min();
    EXPECT_STREQ(ts(tLowest).str(), "-25620477880152");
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
