#include "formattednumber.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

namespace {

std::string printed(double number, const char* pFormat)
{
    FormattedNumber fn;
    fn.setFormat(pFormat);
    return fn(number).str();
}

// What setFormat reads. Width, separator and precision show in the text of
// the probe 1.75, which has no tie to round.
struct FormatCase {
    const char* pText;
    bool bResult;
    int iLength;
    const char* pTaken;
    const char* pProbe;
};

const FormatCase FORMAT_CASES[] = {
    {".", true, 1, ".", "1.75"},
    {"8", true, 1, "8", "    1.75"},
    {"8.3", true, 3, "8.3", "   1.750"},
    {"10,3)", true, 4, "10,3", "     1,750"},
    {",2", true, 2, ",2", "1,75"},
    {",", true, 1, ",", "1,75"},
    {"5.", true, 2, "5.", " 1.75"},
    {".0", true, 2, ".0", "2"},
    {"08", true, 2, "08", "    1.75"},
    {"8.3)", true, 3, "8.3", "   1.750"},
    {"5.,2", true, 2, "5.", " 1.75"},
    {"", false, 0, "", "1.75"},
    {"x", false, 0, "", "1.75"},
    {" 8", false, 0, "", "1.75"},
    {"-8", false, 0, "", "1.75"},
    {")", false, 0, "", "1.75"},
};

TEST(FormattedNumberTest, ReadsTheFormatInOneForwardPass)
{
    for (const FormatCase& c : FORMAT_CASES) {
        SCOPED_TRACE(std::string("format \"") + c.pText + "\"");
        FormattedNumber fn;
        fn.setFormat("12.3");  // not the default, so that a reset shows
        EXPECT_EQ(fn.setFormat(c.pText), c.bResult);
        EXPECT_EQ(fn.getFormatLength(), c.iLength);
        EXPECT_STREQ(fn.getFormat(), c.pTaken);
        EXPECT_STREQ(fn(1.75).str(), c.pProbe);
    }
}

struct TextCase {
    double number;
    const char* pFormat;
    const char* pText;
};

const TextCase TEXT_CASES[] = {
    {12.34, ".", "12.34"},
    {12.34, ".3", "12.340"},
    {12.34, "8.3", "  12.340"},
    {12.34, "8,3", "  12,340"},
    {-0.5, ",", "-0,5"},
    {12.34, "5", "12.34"},
    {1.5, "5", "  1.5"},
    {7, ".", "7"},
    {7, ".2", "7.00"},
    {3.75, ".0", "4"},
    {3.75, ",0", "4"},
    {0.00001, ".", "1e-05"},
    {0.00001, ",", "1e-05"},
    {0.000015, ",", "1,5e-05"},
    {0.0001, ".", "0.0001"},
    {123456.7, "5", "123457"},
    {999999.5, ".", "1e+06"},
    {1000000, ".", "1e+06"},
    {1000000, ".0", "1000000"},
    {-0.5, "8", "    -0.5"},
    {-1.26, "8,1", "    -1,3"},
    {0.154, "0", "0.154"},
    {-0.0, ".", "-0"},
    {1.05, ".1", "1.1"},  // the double just above 1.05 rounds up
};

TEST(FormattedNumberTest, PrintsTheNumberInTheFormat)
{
    for (const TextCase& c : TEXT_CASES) {
        SCOPED_TRACE(std::to_string(c.number) + " in \"" + c.pFormat + "\"");
        EXPECT_EQ(printed(c.number, c.pFormat), c.pText);
    }
}

// The text must be what a stream in the classic locale writes with the same
// width, notation and precision (cut to 23 characters like any text): ties,
// exponent forms, negative zero, the extremes of double.
TEST(FormattedNumberTest, WritesWhatAClassicStreamWrites)
{
    const double values[] = {
        0.0, -0.0, 1e-5, 1.5e-5, 9.99995e-5, 0.0001, 0.125, 2.5, -2.5, 1.005, 9.9999995,
        99999.95, 999999.4, 999999.5, 123456.7, 1e15, 1e21, -1e-300, 5e-324,
        1.7976931348623157e308, std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
    };
    struct StreamFormat {
        const char* pFormat;
        int iWidth;
        int iPrecision;
    };
    const StreamFormat formats[] = {
        {".", 0, -1}, {"12", 12, -1}, {".0", 0, 0}, {".1", 0, 1}, {".2", 0, 2},
        {".3", 0, 3}, {"12.4", 12, 4}, {".6", 0, 6}, {".17", 0, 17},
    };
    for (double number : values) {
        for (const StreamFormat& f : formats) {
            std::ostringstream os;
            os.imbue(std::locale::classic());
            if (f.iPrecision >= 0)
                os << std::fixed << std::setprecision(f.iPrecision);
            os << std::setw(f.iWidth) << number;
            SCOPED_TRACE(os.str() + " in \"" + f.pFormat + "\"");
            EXPECT_EQ(printed(number, f.pFormat), os.str().substr(0, 23));
        }
    }
}

TEST(FormattedNumberTest, FreshObjectHasTheDefaultFormat)
{
    FormattedNumber fn;
    EXPECT_EQ(fn.getFormatLength(), 1);
    EXPECT_STREQ(fn.getFormat(), ".");
    EXPECT_STREQ(fn(12.34).str(), "12.34");
    fn.setFormat("8.3");
    EXPECT_STREQ(fn.str(), "  12.340");
    fn.setDefaultFormat();
    EXPECT_STREQ(fn.str(), "12.34");
}

TEST(FormattedNumberTest, NullFormatChangesNothing)
{
    FormattedNumber fn;
    fn.setFormat("8.3)");
    EXPECT_FALSE(fn.setFormat(nullptr));
    EXPECT_EQ(fn.getFormatLength(), 3);
    EXPECT_STREQ(fn.getFormat(), "8.3");
    EXPECT_STREQ(fn(12.34).str(), "  12.340");
}

// Texts that do not fit are cut to 23 characters, padding first so that a
// wide field never hides the value; digits beyond any sane
// width or precision neither overflow nor make the text longer.
TEST(FormattedNumberTest, NeverWritesPastItsBuffer)
{
    struct LongCase {
        double number;
        const char* pFormat;
        std::string text;
    };
    const LongCase cases[] = {
        {1.5, "30", std::string(20, ' ') + "1.5"},
        {123456789.0, "30,0", std::string(14, ' ') + "123456789"},
        {1e300, ".2", "10000000000000000525047"},
        {-1e300, "99999999999999999999.99999999999999999999", "-1000000000000000052504"},
        {1.5, ".99999999999999999999", "1.5" + std::string(20, '0')},
    };
    for (const LongCase& c : cases) {
        SCOPED_TRACE(c.pFormat);
        EXPECT_EQ(printed(c.number, c.pFormat), c.text);
    }

    FormattedNumber fn;
    const char* pLong = "000000000000000000000000000000000000008,5)";
    EXPECT_TRUE(fn.setFormat(pLong));
    EXPECT_EQ(fn.getFormatLength(), static_cast<int>(std::strlen(pLong)) - 1);
    EXPECT_STREQ(fn.getFormat(), "00000000000");  // the start of what it took
    EXPECT_STREQ(fn(2.0).str(), " 2,00000");
}

// A program that sets a locale with a decimal comma must not change the
// text: the separator is the format's business alone.
TEST(FormattedNumberTest, IgnoresTheGlobalLocale)
{
    struct CommaPunct : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    std::locale old = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    std::string text = printed(12345.5, "8.2");
    std::string general = printed(1234.5, ".");
    std::locale::global(old);
    EXPECT_EQ(text, "12345.50");
    EXPECT_EQ(general, "1234.5");
}

TEST(FormattedNumberTest, StreamsThePlainText)
{
    std::ostringstream os;
    FormattedNumber fn;
    fn.setFormat("6,1");
    os << fn(3.0) << '|';
    os.width(12);  // a width left on the stream plays no part
    os << fn(-0.26);
    EXPECT_EQ(os.str(), "   3,0|  -0,3");
}

} // namespace
