#include "linetemplate.h"

#include <gtest/gtest.h>

#include <list>
#include <sstream>
#include <string>

#include "apperror.h"
#include "frameencoder.h"
#include "linetemplatefixture.h"

namespace {

using namespace std::string_literals;

struct ExpansionCase {
    const char* pTemplate;
    std::string text;
    bool bReachedEnd;
};

// One meter showing 12.34 V DC with the annunciator Auto, started 65 s ago.
const ExpansionCase ONE_METER_CASES[] = {
    {"", "\0"s, true},
    {"Wert (a) [b]: ok", "Wert (a) [b]: ok\0"s, true},
    // Number formats
    {"#v", "12.34\0"s, true},
    {"#v(7)", "  12.34\0"s, true},
    {"#v(8,3)", "  12,340\0"s, true},
    {"#v(.0)V", "12V\0"s, true},
    {"#v()", "12.34\0"s, true},
    {"#v(x)", "12.34x)\0"s, true},
    {"#v(8.2", "   12.34\0"s, true},
    {"#v(8.2 V", "   12.34 V\0"s, true},
    {"#v(", "12.34\0"s, true},
    // Tags without a format leave a parenthesis as plain text.
    {"#u(5)", "V(5)\0"s, true},
    {"#c/#i", "DC/Auto\0"s, true},
    // Time and date formats: the longest that fits wins.
    {"#t", "09:05:07\0"s, true},
    {"#t(hh)", "09:05:07hh)\0"s, true},
    {"#t(hh:mm)", "09:05\0"s, true},
    {"#t(hh:mm:ss)", "09:05:07\0"s, true},
    {"#t(hh:mm", "09:05\0"s, true},
    {"#t()", "09:05:07\0"s, true},
    {"#e(hhmm)x", "0001x\0"s, true},
    {"#d(x)", "5.3.2024x)\0"s, true},
    {"#d()", "5.3.2024\0"s, true},
    {"#d(yy/mm/dd", "24/03/05\0"s, true},
    {"#d", "5.3.2024\0"s, true},
    {"#d(yymmdd)", "240305\0"s, true},
    {"dt9062_#d(yyyymmdd)_#t(hhmmss).txt", "dt9062_20240305_090507.txt\0"s, true},
    {"#e", "00:01:05\0"s, true},
    {"#e(h:mm)", "0:01\0"s, true},
    // Escapes
    {"a\\nb\\tc", "a\nb\tc\0"s, true},
    {"a\\\\b\\xc", "abc\0"s, true},
    {"a\\", "a\0"s, true},
    {"\\{a\\}", "a\0"s, true},
    // A '}' outside a block ends the text.
    {"a}b", "a\0"s, false},
    {"}", "\0"s, false},
    // Running numbers: each #n advances the meter's counter.
    {"#n #n(3) #n(.2)", "1   2 3.00\0"s, true},
};

// Three meters: 1.5 V DC, 0.154 A AC, -12.34 mV DC.
const ExpansionCase THREE_METER_CASES[] = {
    {"{#v;}", "1.5;0.154;-12.34;\0"s, true},
    {"{#u }end", "V A mV end\0"s, true},
    {"<{#v}|{#u}>", "<1.50.154-12.34|VAmV>\0"s, true},
    {"{}x", "x\0"s, true},
    {"{#c(#v) }", "DC(1.5) AC(0.154) DC(-12.34) \0"s, true},
    // Outside a block #n numbers through the first meter only; inside, each
    // meter has its own count.
    {"#n {#n }#n", "1 2 1 1 3\0"s, true},
    // An unclosed block takes the rest of the template, once per meter, each
    // repetition ending with a NUL.
    {"x{#u;", "xV;\0A;\0mV;\0"s, true},
    {"{", "\0\0\0"s, true},
    {"#v{", "1.5\0\0\0"s, true},
    // Outside the language; what matters is that they end, and the same way
    // every time. Blocks do not nest: a '{' inside one is plain text.
    {"{a{b}c}d", "a{ba{ba{bc\0"s, false},
    {"{#v\\}|}tail", "1.5|0.154|-12.34||\0"s, false},
};

TEST_F(LineTemplateTest, ExpandsTagsFormatsAndEscapes)
{
    addMeter({"12.34", "V", "DC", "Auto"});
    for (const ExpansionCase& c : ONE_METER_CASES) {
        SCOPED_TRACE(c.pTemplate);
        meters.front().setAscendingNumber(0);
        bool bReachedEnd = !c.bReachedEnd;
        EXPECT_EQ(expand(c.pTemplate, &bReachedEnd), shown(c.text));
        EXPECT_EQ(bReachedEnd, c.bReachedEnd);
    }
}

TEST_F(LineTemplateTest, RepeatsBlocksForEveryMeterInListOrder)
{
    addMeter({"1.5", "V", "DC", ""});
    addMeter({"0.154", "A", "AC", ""});
    addMeter({"-12.34", "mV", "DC", ""});
    for (const ExpansionCase& c : THREE_METER_CASES) {
        SCOPED_TRACE(c.pTemplate);
        for (Meter& meter : meters)
            meter.setAscendingNumber(0);
        bool bReachedEnd = !c.bReachedEnd;
        EXPECT_EQ(expand(c.pTemplate, &bReachedEnd), shown(c.text));
        EXPECT_EQ(bReachedEnd, c.bReachedEnd);
    }
}

// A display of letters is written as shown, in the number's width; a meter
// whose silence was told leaves its reading out, and keeps its port, kind
// and running number.
TEST_F(LineTemplateTest, LettersAsShownAndNothingOfASilentMeter)
{
    addMeter({"oPEn", "\xF8" "C", "", ""});
    addMeter({"-Err", "V", "", "hold"});
    addMeter({"1.5", "V", "DC", "Auto"}).setSilent();
    const ExpansionCase cases[] = {
        {"{#v;}", "oPEn;-Err;;", true},
        {"{#v(6)|#u|#c|#i;}", "  oPEn|\xF8" "C||;  -Err|V||hold;|||;", true},
        {"{#p #n #m:#v;}", "COM0 1 DT-9062:oPEn;COM0 1 DT-9062:-Err;COM0 1 DT-9062:;", true},
    };
    for (const ExpansionCase& c : cases) {
        SCOPED_TRACE(c.pTemplate);
        for (Meter& meter : meters)
            meter.setAscendingNumber(0);
        EXPECT_EQ(expand(c.pTemplate), c.text);
    }
}

// What callers print: the expansion up to its first NUL, nothing of what
// parseLine writes behind it.
TEST_F(LineTemplateTest, ExpandLineGivesTheTextUpToTheFirstNul)
{
    addMeter({"1.5", "V", "DC", ""});
    addMeter({"0.154", "A", "AC", ""});
    const struct {
        const char* pTemplate;
        const char* pText;
    } cases[] = {
        {"{#u;}", "V;A;"},
        {"x{#u", "xV"},  // an unclosed block ends each meter's part with a NUL
        {"a}b", "a"},    // a stray brace ends the template
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pTemplate);
        EXPECT_EQ(expandLine(c.pTemplate, meterList.begin(), meterList.end(), fixedClock),
                  c.pText);
    }
}

TEST_F(LineTemplateTest, RunningNumbersGoOnFromExpansionToExpansion)
{
    addMeter({"1.5", "V", "DC", ""});
    addMeter({"0.154", "A", "AC", ""});
    // A header that uses up a number of the first meter.
    EXPECT_EQ(expand("Nr. #n"), "Nr. 1");
    EXPECT_EQ(expand("#n{ #n}"), "2 3 1");
    EXPECT_EQ(expand("#n{ #n}"), "4 5 2");
}

// A line rendered and not written (a trial, a line that a failed write
// kept from the log) takes no running number.
TEST_F(LineTemplateTest, RenderingTakesNoRunningNumberUntilCommitted)
{
    addMeter({"1.5", "V", "DC", ""});
    addMeter({"0.154", "A", "AC", ""});
    const LineTimes times{tClock, tClock};
    const RenderedLine trial = renderLine("#n{ #n}", meterList.begin(), meterList.end(), times);
    EXPECT_EQ(trial.sText, "1 2 1");
    EXPECT_EQ(renderLine("#n{ #n}", meterList.begin(), meterList.end(), times).sText, "1 2 1");
    trial.commit();
    EXPECT_EQ(expand("#n{ #n}"), "3 4 2");
}

TEST_F(LineTemplateTest, IllegalTagCarriesTheRestOfTheTemplate)
{
    addMeter({"1.5", "V", "DC", ""});
    addMeter({"0.154", "A", "AC", ""});
    struct ErrorCase {
        const char* pTemplate;
        const char* pMessage;
    };
    const ErrorCase cases[] = {
        {"#x(5) rest", "illegal tag (5) rest"},
        {"value #", "illegal tag "},
        {"##v", "illegal tag v"},
        {"#V", "illegal tag "},
        {"#}x", "illegal tag x"},
        {"{#v #Q}x", "illegal tag }x"},
        {"#n{#n #Q}", "illegal tag }"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.pTemplate);
        try {
            renderLine(c.pTemplate, meterList.begin(), meterList.end(), LineTimes{tClock, tClock});
            ADD_FAILURE() << "no error";
        } catch (const AppTextError& error) {
            EXPECT_STREQ(error.text(), c.pMessage);
        }
        // A line that could not be made took no number.
        EXPECT_EQ(expand("#n"), "1");
        meters.front().setAscendingNumber(0);
    }
}

// A line stands for one moment: every time tag in it shows that moment,
// however long the rendering takes.
TEST_F(LineTemplateTest, EveryTimeTagShowsTheLinesMoment)
{
    addMeter({"1.5", "V", "DC", ""});
    const LineTimes times{tClock + 999, tClock + 1999};
    EXPECT_EQ(renderLine("#t #e #d(yymmdd) #t", meterList.begin(), meterList.end(), times).sText,
              "09:05:07 00:01:06 240305 09:05:07");
}

} // namespace
