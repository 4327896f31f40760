/*
 * Checks how FormattedDate picks a format from the start of a text and prints a date with it. The
 * fixture sets Berlin's time zone around each test, so fixed instants have known local dates.
 * Tables hold the cases, and each case uses a new object so that no format carries over.
 */
#include "formatteddate.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "berlintime.h"

namespace {

using FormattedDateTest = BerlinTime;

// The result of setFormat is not checked here: a refused text would print in the default format.
std::string printed(time_t t, const char* pFormat)
{
    FormattedDate ds;
    ds.setFormat(pFormat);
    std::ostringstream os;
    os << ds(t);
    return os.str();
}

// One text for setFormat with what must come of it: the part accepted, its length and the date
// printed.
struct FormatCase {
    const char* pText;
    const char* pAccepted;
    int iLength;
    const char* pExample;  // 5 March 2024
};

// The list in the order setFormat tries it, each entry followed by what a
// template puts behind it.
const FormatCase FORMAT_CASES[] = {
    {"dd.mm.yyyy)", "dd.mm.yyyy", 10, "05.03.2024"},
    {"dd.mm.yy)", "dd.mm.yy", 8, "05.03.24"},
    {"d.m.yyyy", "d.m.yyyy", 8, "5.3.2024"},
    {"d.m.yy)", "d.m.yy", 6, "5.3.24"},
    {"yyyy/mm/dd", "yyyy/mm/dd", 10, "2024/03/05"},
    {"yyyy-mm-dd)", "yyyy-mm-dd", 10, "2024-03-05"},
    {"yy/mm/dd)", "yy/mm/dd", 8, "24/03/05"},
    {"yyyymmdd_", "yyyymmdd", 8, "20240305"},
    {"yymmdd)", "yymmdd", 6, "240305"},
    // The longest format that the text begins with wins.
    {"dd.mm.yy ", "dd.mm.yy", 8, "05.03.24"},
    {"dd.mm.yyy", "dd.mm.yy", 8, "05.03.24"},
    {"yyyymmdd", "yyyymmdd", 8, "20240305"},
};

// Text behind the format is neither counted nor printed: "dd.mm.yy)" is accepted with length 8.
// "dd.mm.yyy" lacks the fourth y for the longer format and so falls back to "dd.mm.yy".
TEST_F(FormattedDateTest, AcceptsTheFirstFormatTheTextBeginsWith)
{
    for (const FormatCase& c : FORMAT_CASES) {
        SCOPED_TRACE(c.pText);
        FormattedDate ds;
        EXPECT_TRUE(ds.setFormat(c.pText));
        EXPECT_STREQ(ds.getFormat(), c.pAccepted);
        EXPECT_EQ(ds.getFormatLength(), c.iLength);
        EXPECT_STREQ(ds(MARCH_5_2024_090507).str(), c.pExample);
        EXPECT_EQ(printed(MARCH_5_2024_090507, c.pText), c.pExample);
    }
}

TEST_F(FormattedDateTest, RefusesAnythingElseAndKeepsItsFormat)
{
    const char* const refused[] = {"", "d", "dd.mm.y", "DD.MM.YYYY", " d.m.yy", "yyyy-mm-d", "yyyy-dd-mm", "mm/dd/yy"};
    for (const char* pText : refused) {
        SCOPED_TRACE(pText);
        FormattedDate ds;
        // A format other than the default, so that a reset to the default would show as well as a
        // wrong acceptance.
        ds.setFormat("yymmdd");
        EXPECT_FALSE(ds.setFormat(pText));
        EXPECT_STREQ(ds.getFormat(), "yymmdd");
        EXPECT_EQ(ds.getFormatLength(), 6);
    }
    // A null pointer is refused like a wrong text, and a new object keeps its default "d.m.yyyy"
    // of 8 characters.
    FormattedDate ds;
    EXPECT_FALSE(ds.setFormat(nullptr));
    EXPECT_STREQ(ds.getFormat(), "d.m.yyyy");
    EXPECT_EQ(ds.getFormatLength(), 8);
}

TEST_F(FormattedDateTest, PrintsTheLocalDate)
{
    struct DateCase {
        time_t t;
        const char* pFormat;
        const char* pText;
    };
    // An hour before 23:30 UTC it is 23:30 in Berlin, still 31 December; at 23:30 UTC it is 00:30
    // on 1 January there.
    const DateCase cases[] = {
        {MARCH_5_2024_090507, "d.m.yyyy", "5.3.2024"},
        {DECEMBER_31_2024_2330_UTC - 3600, "d.m.yyyy", "31.12.2024"},
        // Midnight has passed in Berlin, not yet in UTC.
        {DECEMBER_31_2024_2330_UTC, "d.m.yyyy", "1.1.2025"},
        {DECEMBER_31_2024_2330_UTC, "yy/mm/dd", "25/01/01"},
        {JULY_9_2005_1200, "yy/mm/dd", "05/07/09"},
        {JULY_9_2005_1200, "d.m.yy", "9.7.05"},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.pText);
        EXPECT_EQ(printed(c.t, c.pFormat), c.pText);
    }
}

// Berlin's midnight before 1 January 2025 is 23:00 UTC.
constexpr long long NEW_YEAR_2025_MS = (DECEMBER_31_2024_2330_UTC - 1800) * 1000LL;

TEST_F(FormattedDateTest, TakesMillisecondsAndChangesDayAtLocalMidnight)
{
    // The first two cases are one millisecond apart on either side of midnight. The third, with
    // 999 ms, must stay within its second and day.
    const struct {
        long long iMs;
        const char* pText;
    } cases[] = {
        {NEW_YEAR_2025_MS - 1, "2024-12-31"},
        {NEW_YEAR_2025_MS, "2025-01-01"},
        {MARCH_5_2024_090507 * 1000LL + 999, "2024-03-05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pText);
        FormattedDate ds;
        ds.setFormat("yyyy-mm-dd");
        std::ostringstream os;
        os << ds(Milliseconds{c.iMs});
        EXPECT_EQ(os.str(), c.pText);
    }
}

TEST_F(FormattedDateTest, LeavesZeroFillAndNoWidthOnTheStream)
{
    std::ostringstream os;
    // The width of 15 exceeds the 8 characters of the date, so padding would show in the text. The
    // stream's usual fill is a space; the zero expected below is left by the output of the date.
    os.width(15);
    FormattedDate ds;
    os << ds(MARCH_5_2024_090507);
    EXPECT_EQ(os.str(), "5.3.2024");
    EXPECT_EQ(os.fill(), '0');
    EXPECT_EQ(os.width(), 0);
}

} // namespace
