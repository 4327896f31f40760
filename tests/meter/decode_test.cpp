/*
 * Checks how a Meter turns a 14-byte frame into a value, unit, kind of current, info text and
 * display text. Most cases start from a blank frame, light segments and bits in it, pass it to
 * decode() and compare the copied results; the literal frames bypass those building steps. In a
 * well-formed frame the high nibble of each byte holds its position, 1 to 14, and the low nibble
 * holds the data. Cases about state kept between calls, such as a refused frame or the running
 * number, use a Meter of their own, because decode() starts a new one each time.
 */
#include "clocks.h"
#include "meter.h"
#include "handframe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <string>

namespace {

// The texts are copied into strings, so that they stay valid after the Meter inside decode() is
// gone.
struct Decoded {
    double dValue;
    std::string sUnit;
    std::string sCurrent;
    std::string sInfo;
    Reading::Shown shown;
    std::string sDisplay;
};

// A new Meter for each frame keeps an earlier frame from influencing the result. The check is an
// EXPECT because gtest's ASSERT macros need a function that returns void; after a refused frame
// the fields are therefore still read and compared.
Decoded decode(const HandFrame& frame)
{
    Meter meter;
    EXPECT_TRUE(meter.setFrame(frame.data()));
    // Aggregate initialization goes by position, so this order must match the order of the members
    // of Decoded.
    return {meter.value(), meter.unit(), meter.current(), meter.info(),
            meter.reading().shown, meter.reading().sDisplay};
}

// The frames the meter sends with all data bits off and all on.
TEST(Decode, AllOffAndAllOn)
{
    const HandFrame allOff = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70,
                              0x80, 0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0};
    Decoded off = decode(allOff);
    EXPECT_EQ(off.dValue, 0.0);
    // -0.0 compares equal to 0.0, so only the sign bit shows that no minus was applied.
    EXPECT_FALSE(std::signbit(off.dValue));
    EXPECT_EQ(off.sUnit, "");
    EXPECT_EQ(off.sCurrent, "");
    EXPECT_EQ(off.sInfo, "");

    const HandFrame allOn = {0x1F, 0x2F, 0x3F, 0x4F, 0x5F, 0x6F, 0x7F,
                             0x8F, 0x9F, 0xAF, 0xBF, 0xCF, 0xDF, 0xEF};
    Decoded on = decode(allOn);
    // All segments lit make an 8 in each place. Of the three points lit, the one in byte 8 counts,
    // which gives 888.8, and the minus bit negates it.
    EXPECT_DOUBLE_EQ(on.dValue, -888.8);
    EXPECT_EQ(on.sUnit, "kOhm");
    EXPECT_EQ(on.sCurrent, "DC");
    EXPECT_EQ(on.sInfo, "Diff Auto RS232 Diode Ton hold Batt");
}

// Frames written out byte by byte from the meter's bit table, so that a
// mistake shared by the decoder and the helpers above cannot pass.
TEST(Decode, LiteralFrames)
{
    // In the first frame 0x14 has bit 2 of byte 1 set, which is DC. Bytes 2 and 3 hold digit 1,
    // bytes 4 and 5 digit 2, and so on up to byte 9; 0xD4 has bit 2 of byte 13 set, which is V.
    // The second frame differs only in byte 4, 0x4D instead of 0x45: the added bit 3 is the point
    // that makes 1234 into 1.234.
    const struct {
        HandFrame frame;
        double dValue;
        const char* sUnit;
        const char* sCurrent;
        const char* sInfo;
    } cases[] = {
        {{0x14, 0x20, 0x35, 0x45, 0x5B, 0x61, 0x7F, 0x82, 0x97, 0xA0, 0xB0, 0xC0, 0xD4, 0xE0},
         1234, "V", "DC", ""},
        {{0x14, 0x20, 0x35, 0x4D, 0x5B, 0x61, 0x7F, 0x82, 0x97, 0xA0, 0xB0, 0xC0, 0xD4, 0xE0},
         1.234, "V", "DC", ""},
        {{0x14, 0x20, 0x35, 0x45, 0x5B, 0x69, 0x7F, 0x82, 0x97, 0xA0, 0xB0, 0xC0, 0xD4, 0xE0},
         12.34, "V", "DC", ""},
        {{0x14, 0x20, 0x35, 0x45, 0x5B, 0x61, 0x7F, 0x8A, 0x97, 0xA0, 0xB0, 0xC0, 0xD4, 0xE0},
         123.4, "V", "DC", ""},
        {{0x18, 0x28, 0x35, 0x4D, 0x5B, 0x61, 0x7F, 0x82, 0x97, 0xA8, 0xB0, 0xC2, 0xD9, 0xE0},
         -1.234, "myA", "AC", "Diff Batt"},
        {{0x13, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0xA1, 0xB5, 0xC1, 0xD0, 0xE4},
         0, "%\xF8" "C", "", "Auto RS232 Diode Ton hold"},
    };
    for (const auto& c : cases) {
        Decoded d = decode(c.frame);
        EXPECT_DOUBLE_EQ(d.dValue, c.dValue);
        EXPECT_EQ(d.sUnit, c.sUnit);
        EXPECT_EQ(d.sCurrent, c.sCurrent);
        EXPECT_EQ(d.sInfo, c.sInfo);
    }
}

// Every pattern a digit place can show, in each of the four places.
TEST(Decode, DigitPatternsInEveryPlace)
{
    const struct {
        const char* segments;
        int iDigit;
    } cases[] = {
        {"abcdef", 0}, {"bc", 1},     {"abdeg", 2},   {"abcdg", 3}, {"bcfg", 4},
        {"acdfg", 5},  {"acdefg", 6}, {"abc", 7},     {"abcdefg", 8}, {"abcdfg", 9},
        {"", 0},                                          // blank
    };
    for (const auto& c : cases) {
        for (int iPlace = 1; iPlace <= 4; ++iPlace) {
            HandFrame frame = blankFrame();
            setSegments(frame, iPlace, c.segments);
            // Place 1 is the thousands: "bcfg" in place 2 gives 4 * 10^2 = 400. The three other
            // places stay blank and add nothing.
            double dExpected = c.iDigit * std::pow(10.0, 4 - iPlace);
            EXPECT_EQ(decode(frame).dValue, dExpected)
                << "segments \"" << c.segments << "\" in place " << iPlace;
        }
    }
}

// Digits only, without point, sign or unit, so that a case adds just the bits it is about.
HandFrame showing1234()
{
    HandFrame frame = blankFrame();
    setSegments(frame, 1, "bc");
    setSegments(frame, 2, "abdeg");
    setSegments(frame, 3, "abcdg");
    setSegments(frame, 4, "bcfg");
    return frame;
}

// The rightmost lit point wins: with bytes 4 and 8 both set the value is 123.4, not 1.234.
TEST(Decode, DecimalPointsAndTheirPrecedence)
{
    // Points left of digit 2, 3, 4 sit in bit 3 of bytes 4, 6, 8.
    const struct {
        bool bByte4, bByte6, bByte8;
        double dExpected;
    } cases[] = {
        {false, false, false, 1234},
        {true, false, false, 1.234},
        {false, true, false, 12.34},
        {false, false, true, 123.4},
        {true, true, false, 12.34},
        {true, false, true, 123.4},
        {false, true, true, 123.4},
        {true, true, true, 123.4},
    };
    for (const auto& c : cases) {
        HandFrame frame = showing1234();
        if (c.bByte4)
            setBit(frame, 4, 3);
        if (c.bByte6)
            setBit(frame, 6, 3);
        if (c.bByte8)
            setBit(frame, 8, 3);
        EXPECT_DOUBLE_EQ(decode(frame).dValue, c.dExpected)
            << "points " << c.bByte4 << c.bByte6 << c.bByte8;
    }
}

TEST(Decode, MinusSign)
{
    HandFrame frame = showing1234();
    setBit(frame, 4, 3);
    setBit(frame, 2, 3);
    EXPECT_DOUBLE_EQ(decode(frame).dValue, -1.234);

    // The value is negated, not tested: a minus in front of 0 stays.
    HandFrame zero = blankFrame();
    setSegments(zero, 4, "abcdef");
    setBit(zero, 2, 3);
    double dZero = decode(zero).dValue;
    EXPECT_EQ(dZero, 0.0);
    // The comparison with 0.0 holds for either zero; only the sign bit proves that the minus was
    // kept.
    EXPECT_TRUE(std::signbit(dZero));
}

TEST(Decode, BlankPlacesCountAsZero)
{
    // " 0.5" and "00.5" give the same number.
    for (const char* first : {"", "abcdef"}) {
        HandFrame frame = blankFrame();
        setSegments(frame, 2, first);
        setSegments(frame, 3, "abcdef");
        setSegments(frame, 4, "acdfg");
        // The point left of place 4 divides by ten, so the digits 0, 0, 5 read as 0.5. Place 1
        // stays blank in both rounds.
        setBit(frame, 8, 3);
        EXPECT_DOUBLE_EQ(decode(frame).dValue, 0.5) << "first place \"" << first << "\"";
    }
}

// The meter shows an overload as an L (segments d e f) in a digit place.
TEST(Decode, OverloadIsInfinite)
{
    const struct {
        int iPlace;
        bool bMinus;
        bool bPoint;
    } cases[] = {
        {1, false, false}, {2, false, true}, {3, false, false}, {4, false, false},
        {3, true, false},  {4, true, true},
    };
    for (const auto& c : cases) {
        HandFrame frame = blankFrame();
        // The zero goes just left of the L. An L in place 1 has no place before it, so the zero
        // then goes into place 2.
        setSegments(frame, c.iPlace == 1 ? 2 : c.iPlace - 1, "abcdef");  // "0L" and the like
        setSegments(frame, c.iPlace, "def");
        if (c.bMinus)
            setBit(frame, 2, 3);
        if (c.bPoint)
            setBit(frame, 6, 3);
        double dValue = decode(frame).dValue;
        // isinf accepts both signs, so the sign has its own check below. A lit point has no effect
        // on the result.
        EXPECT_TRUE(std::isinf(dValue)) << "L in place " << c.iPlace;
        EXPECT_EQ(std::signbit(dValue), c.bMinus) << "L in place " << c.iPlace;
    }

    // An L with one more segment lit is no L.
    HandFrame frame = blankFrame();
    // The pattern must match exactly: "def" is an L, but with g added it reads as the letter t.
    setSegments(frame, 4, "defg");
    EXPECT_EQ(decode(frame).sDisplay, "t");
}

// A display with a letter, a dash or a pattern no digit has is no number:
// its text is what the display shows, with the sign and the points, without
// the blanks around it. An L beside letters is a letter, not an overload.
TEST(Decode, LetterDisplaysAreText)
{
    const struct {
        const char* places[4];
        bool bMinus;
        int iPointByte;  // 4, 6 or 8: the point left of place 2, 3 or 4
        // Blanks inside the text stay, as in "n  n", while a minus stands directly before the
        // first character shown: three blank places and an E give "-E". A pattern that is neither
        // digit nor letter appears as a question mark.
        const char* sShown;
    } cases[] = {
        {{"cdeg", "abefg", "adefg", "ceg"}, false, 0, "oPEn"},
        {{"", "adefg", "eg", "eg"}, false, 0, "Err"},
        {{"g", "g", "g", "g"}, false, 0, "----"},
        {{"", "", "", "adefg"}, true, 0, "-E"},
        {{"adefg", "", "", ""}, false, 0, "E"},
        {{"", "adefg", "abcdef", "acdfg"}, false, 8, "E0.5"},
        {{"adef", "abcefg", "def", ""}, false, 0, "CAL"},
        {{"cdefg", "bcdeg", "defg", "cde"}, false, 0, "bdtu"},
        {{"aefg", "bcefg", "cefg", "bcdef"}, false, 0, "FHhU"},
        {{"deg", "bcdfg", "adefg", ""}, false, 6, "cy.E"},
        {{"abcdef", "bcdefg", "abcdef", "abcdef"}, false, 0, "0?00"},  // 8 without a
        {{"ceg", "", "", "ceg"}, false, 0, "n  n"},
    };
    for (const auto& c : cases) {
        HandFrame frame = blankFrame();
        for (int iPlace = 1; iPlace <= 4; ++iPlace)
            setSegments(frame, iPlace, c.places[iPlace - 1]);
        if (c.bMinus)
            setBit(frame, 2, 3);
        if (c.iPointByte)
            setBit(frame, c.iPointByte, 3);
        const Decoded d = decode(frame);
        EXPECT_EQ(d.shown, Reading::TEXT) << c.sShown;
        EXPECT_EQ(d.sDisplay, c.sShown);
        // NaN is unequal even to itself, so an equality check could not be used here.
        EXPECT_TRUE(std::isnan(d.dValue)) << c.sShown;
    }
}

TEST(Decode, PrefixesAndUnits)
{
    // Byte and bit 0 stand for "none": bytes count from 1, so the loop sets nothing for that row.
    const struct {
        int iByte, iBit;
        const char* sText;
    } prefixes[] = {
        {0, 0, ""},    {10, 1, "k"}, {10, 2, "n"}, {10, 3, "my"},
        {11, 1, "M"},  {11, 2, "%"}, {11, 3, "m"},
    };
    const struct {
        int iByte, iBit;
        // The degree sign and the C are separate literals because a hex escape takes in each hex
        // digit that follows, and C is one.
        const char* sText;
    } units[] = {
        {0, 0, ""},      {12, 2, "Ohm"}, {12, 3, "F"},   {13, 1, "Hz"},
        {13, 2, "V"},    {13, 3, "A"},   {14, 1, "HFE"}, {14, 2, "\xF8" "C"},
    };
    for (const auto& p : prefixes) {
        for (const auto& u : units) {
            HandFrame frame = blankFrame();
            if (p.iByte)
                setBit(frame, p.iByte, p.iBit);
            if (u.iByte)
                setBit(frame, u.iByte, u.iBit);
            Decoded d = decode(frame);
            // Prefix and unit are joined without a space: bit 3 of byte 10 with bit 3 of byte 13
            // gives "myA".
            EXPECT_EQ(d.sUnit, std::string(p.sText) + u.sText);
            EXPECT_EQ(d.sInfo, "");
        }
    }
}

TEST(Decode, PrefixAndUnitPrecedence)
{
    // Within the prefixes and within the units, the lower byte wins, and in the same byte the
    // lower bit. The losing text is dropped, not appended.
    const struct {
        int iByte1, iBit1, iByte2, iBit2;
        const char* sUnit;
    } cases[] = {
        {10, 1, 11, 1, "k"},     // byte 10 before byte 11
        {10, 1, 10, 3, "k"},
        {10, 2, 10, 3, "n"},
        {11, 1, 11, 3, "M"},
        {11, 2, 11, 3, "%"},
        {12, 2, 13, 2, "Ohm"},   // byte 12 before byte 13
        {12, 2, 12, 3, "Ohm"},
        {13, 1, 13, 3, "Hz"},
        {13, 3, 14, 1, "A"},
        {14, 1, 14, 2, "HFE"},
        {11, 2, 13, 2, "%V"},    // % is a prefix: a unit follows it
    };
    for (const auto& c : cases) {
        HandFrame frame = blankFrame();
        setBit(frame, c.iByte1, c.iBit1);
        setBit(frame, c.iByte2, c.iBit2);
        EXPECT_EQ(decode(frame).sUnit, c.sUnit);
    }
}

TEST(Decode, KindOfCurrent)
{
    // With both bits set, DC wins.
    const struct {
        bool bAc, bDc;
        const char* sCurrent;
    } cases[] = {
        {false, false, ""}, {true, false, "AC"}, {false, true, "DC"}, {true, true, "DC"},
    };
    for (const auto& c : cases) {
        HandFrame frame = blankFrame();
        if (c.bAc)
            setBit(frame, 1, 3);
        if (c.bDc)
            setBit(frame, 1, 2);
        Decoded d = decode(frame);
        EXPECT_EQ(d.sCurrent, c.sCurrent);
        EXPECT_EQ(d.sInfo, "");
    }
}

TEST(Decode, Annunciators)
{
    // The rows stand in the order in which the info text lists them, which is not byte order: Diff
    // from byte 12 comes before Auto from byte 1.
    const struct {
        int iByte, iBit;
        const char* sText;
    } each[] = {
        {12, 1, "Diff"}, {1, 1, "Auto"}, {1, 0, "RS232"}, {10, 0, "Diode"},
        {11, 0, "Ton"},  {12, 0, "hold"}, {13, 0, "Batt"},
    };
    HandFrame all = blankFrame();
    for (const auto& a : each) {
        HandFrame frame = blankFrame();
        setBit(frame, a.iByte, a.iBit);
        setBit(all, a.iByte, a.iBit);
        Decoded d = decode(frame);
        EXPECT_EQ(d.sInfo, a.sText);
        EXPECT_EQ(d.sUnit, "");
        EXPECT_EQ(d.sCurrent, "");
    }
    EXPECT_EQ(decode(all).sInfo, "Diff Auto RS232 Diode Ton hold Batt");

    // The order of the text does not depend on the order in which bits are set, and absent entries
    // leave no extra blanks between the others.
    HandFrame autoHold = blankFrame();
    setBit(autoHold, 12, 0);
    setBit(autoHold, 1, 1);
    EXPECT_EQ(decode(autoHold).sInfo, "Auto hold");
}

TEST(Decode, FrameOutOfPlaceChangesNoResult)
{
    Meter meter;
    HandFrame good = showing1234();
    setBit(good, 13, 2);
    ASSERT_TRUE(meter.setFrame(good.data()));
    time_t tCaptured = meter.measuretime();
    // A new Meter has the time 0, so this shows that the accepted frame set it.
    EXPECT_NE(tCaptured, 0);

    for (int iWrong = 0; iWrong < 14; ++iWrong) {
        HandFrame bad = blankFrame();
        // The refused frames carry Ohm and no digits, so anything taken over from them would show
        // up against 1234 and V below.
        setBit(bad, 12, 2);
        // Flips two bits of the high nibble only: byte 1 goes from 0x10 to 0x20, and its data bits
        // stay as they were. Each of the 14 positions is spoilt in turn, so each must be checked
        // by setFrame.
        bad[static_cast<size_t>(iWrong)] ^= 0x30;  // wrong position nibble
        EXPECT_FALSE(meter.setFrame(bad.data())) << "byte " << iWrong + 1;
    }
    HandFrame zeroByte = blankFrame();
    zeroByte[13] = 0;
    EXPECT_FALSE(meter.setFrame(zeroByte.data()));

    EXPECT_EQ(meter.value(), 1234);
    EXPECT_STREQ(meter.unit(), "V");
    EXPECT_EQ(meter.measuretime(), tCaptured);
}

TEST(Decode, NewMeterIsClear)
{
    // The two clock readings must enclose the construction, since the start time is compared with
    // both.
    const time_t tBefore = steadyClock();
    Meter meter;
    const time_t tAfter = steadyClock();
    EXPECT_EQ(meter.comport(), nullptr);
    EXPECT_EQ(meter.value(), 0.0);
    EXPECT_STREQ(meter.unit(), "");
    EXPECT_STREQ(meter.current(), "");
    EXPECT_STREQ(meter.info(), "");
    // Starts at its construction, so an elapsed time shown before logging
    // begins is small rather than decades.
    EXPECT_GE(meter.starttime(), tBefore);
    EXPECT_LE(meter.starttime(), tAfter);
    EXPECT_EQ(meter.measuretime(), 0);
}

TEST(Decode, RunningNumber)
{
    // Each call returns the next number and uses it up. setAscendingNumber takes the last number
    // given out, so after 41 the next is 42.
    Meter meter;
    EXPECT_EQ(meter.ascendingNumber(), 1);
    EXPECT_EQ(meter.ascendingNumber(), 2);
    EXPECT_EQ(meter.ascendingNumber(), 3);
    meter.setAscendingNumber(41);
    EXPECT_EQ(meter.ascendingNumber(), 42);
    meter.setStarttime(1234567);
    EXPECT_EQ(meter.starttime(), 1234567);
}

}  // namespace
