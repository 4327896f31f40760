/*
 * Checks the encoder from several sides. Displays are encoded and compared with frames lit bit by
 * bit, then encoded and read back through Meter, so that an error shared by encoder and decoder
 * still shows against the hand-made frames. Displays that cannot be shown must throw, and the text
 * form of a display must parse into its four parts or leave the target alone. The tests share no
 * state, and each table row stands for itself.
 */
#include "meter.h"
#include "frameencoder.h"
#include "handframe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Starts from the blank frame and lets the callback light bits in it, so a table row names just
// what differs from an empty display. Bytes are counted from 1 to 14 and digit places from 1 to 4,
// left to right.
HandFrame handMade(const std::function<void(HandFrame&)>& light)
{
    HandFrame frame = blankFrame();
    light(frame);
    return frame;
}

TEST(Encoder, MatchesFramesMadeByHand)
{
    // The frame of "1.234 V DC" worked out from the bit table.
    const Frame volts = {0x14, 0x20, 0x35, 0x4D, 0x5B, 0x61, 0x7F,
                         0x82, 0x97, 0xA0, 0xB0, 0xC0, 0xD4, 0xE0};
    EXPECT_EQ(encodeFrame({"1.234", "V", "DC", ""}), volts);

    // Numbers sit at the right: "1" lights place 4 alone, "0L" places 3 and 4. The point belongs
    // to the place after it, so it is bit 3 of byte 6 in "-12.34" and of byte 8 in "567.8". The
    // degree sign is a literal of its own because "\xF8C" would take the C as another hex digit.
    const struct {
        Display display;
        HandFrame expected;
    } cases[] = {
        {{"", "", "", ""}, blankFrame()},
        {{"-12.34", "kOhm", "AC", "Auto hold"}, handMade([](HandFrame& f) {
             setBit(f, 2, 3);
             setSegments(f, 1, "bc");
             setSegments(f, 2, "abdeg");
             setBit(f, 6, 3);
             setSegments(f, 3, "abcdg");
             setSegments(f, 4, "bcfg");
             setBit(f, 10, 1);
             setBit(f, 12, 2);
             setBit(f, 1, 3);
             setBit(f, 1, 1);
             setBit(f, 12, 0);
         })},
        {{"567.8", "myA", "", "Batt Diff"}, handMade([](HandFrame& f) {
             setSegments(f, 1, "acdfg");
             setSegments(f, 2, "acdefg");
             setSegments(f, 3, "abc");
             setBit(f, 8, 3);
             setSegments(f, 4, "abcdefg");
             setBit(f, 10, 3);
             setBit(f, 13, 3);
             setBit(f, 13, 0);
             setBit(f, 12, 1);
         })},
        {{" 0.9", "\xF8" "C", "", "RS232 Diode Ton"}, handMade([](HandFrame& f) {
             setSegments(f, 3, "abcdef");
             setBit(f, 8, 3);
             setSegments(f, 4, "abcdfg");
             setBit(f, 14, 2);
             setBit(f, 1, 0);
             setBit(f, 10, 0);
             setBit(f, 11, 0);
         })},
        {{"0L", "MOhm", "", ""}, handMade([](HandFrame& f) {
             setSegments(f, 3, "abcdef");
             setSegments(f, 4, "def");
             setBit(f, 11, 1);
             setBit(f, 12, 2);
         })},
        {{"1", "nF", "", ""}, handMade([](HandFrame& f) {
             setSegments(f, 4, "bc");
             setBit(f, 10, 2);
             setBit(f, 12, 3);
         })},
        {{"50", "%", "", ""}, handMade([](HandFrame& f) {
             setSegments(f, 3, "acdfg");
             setSegments(f, 4, "abcdef");
             setBit(f, 11, 2);
         })},
        {{"12", "mHz", "", ""}, handMade([](HandFrame& f) {
             setSegments(f, 3, "bc");
             setSegments(f, 4, "abdeg");
             setBit(f, 11, 3);
             setBit(f, 13, 1);
         })},
        {{"123", "HFE", "", ""}, handMade([](HandFrame& f) {
             setSegments(f, 2, "bc");
             setSegments(f, 3, "abdeg");
             setSegments(f, 4, "abcdg");
             setBit(f, 14, 1);
         })},
    };
    for (const auto& c : cases)
        EXPECT_EQ(encodeFrame(c.display), c.expected) << "\"" << c.display.digits << "\" " << c.display.unit;
}

TEST(Encoder, RoundTripThroughTheDecoder)
{
    // The info words must stand in the order the decoder writes them, as the strings are compared
    // whole; the last row has all seven in that order. dValue is the number as displayed, without
    // the prefix applied: 12.34 mV is 12.34.
    const struct {
        Display display;
        double dValue;
    } cases[] = {
        {{"1.234", "V", "DC", ""}, 1.234},
        {{"12.34", "mV", "AC", "Auto"}, 12.34},
        {{"123.4", "kOhm", "", "Auto hold"}, 123.4},
        {{"1234", "Hz", "", ""}, 1234},
        {{"-0.056", "myA", "DC", "Batt"}, -0.056},
        {{"-0", "nF", "", "Diff"}, -0.0},
        {{"9876", "MOhm", "", "Diode Ton"}, 9876},
        {{" 1.5", "%", "", "RS232"}, 1.5},
        {{"20.5", "\xF8" "C", "", ""}, 20.5},
        {{"E", "", "", ""}, NAN},
        {{"0L", "kOhm", "", ""}, INFINITY},
        {{"-0L", "V", "DC", ""}, -INFINITY},
        {{"", "", "", "Diff Auto RS232 Diode Ton hold Batt"}, 0},
    };
    // A refused frame ends the whole test, since the values read after it would mean nothing. NaN
    // needs its own branch because it equals nothing, not even itself.
    for (const auto& c : cases) {
        Frame frame = encodeFrame(c.display);
        Meter meter;
        ASSERT_TRUE(meter.setFrame(frame.data())) << c.display.digits;
        if (std::isnan(c.dValue))
            EXPECT_TRUE(std::isnan(meter.value())) << c.display.digits;
        else
            EXPECT_EQ(meter.value(), c.dValue) << c.display.digits;
        // -0.0 and 0.0 compare equal, so only the sign bit shows that the minus of "-0" survived.
        EXPECT_EQ(std::signbit(meter.value()), std::signbit(c.dValue)) << c.display.digits;
        EXPECT_STREQ(meter.unit(), c.display.unit.c_str());
        EXPECT_STREQ(meter.current(), c.display.current.c_str());
        EXPECT_STREQ(meter.info(), c.display.info.c_str());
    }
}

TEST(Encoder, RefusesWhatTheDisplayCannotShow)
{
    // Each row breaks one thing: too many digits, a second point, a point without a digit on both
    // sides, a stray character, a doubled or misplaced prefix, or a word in the wrong case such as
    // "Hold".
    const Display cases[] = {
        {"12345", "", "", ""},  {"1.2.3", "", "", ""}, {"1.", "", "", ""},
        {".1234", "", "", ""},  {"1,5", "", "", ""},   {"1-2", "", "", ""},
        {"1", "kk", "", ""},    {"1", "Vk", "", ""},   {"1", "mu", "", ""},
        {"1", "", "ACDC", ""},  {"1", "", "", "Auto Hold"},
    };
    for (const Display& d : cases) {
        EXPECT_THROW(encodeFrame(d), std::invalid_argument)
            << "\"" << d.digits << "\" " << d.unit << " " << d.current << " " << d.info;
    }
}

TEST(Encoder, ParseDisplay)
{
    // The digits come first; the other words may follow in any order and are sorted by kind.
    // "12,hold,AC,Batt,myA" gives unit myA, current AC and info "hold Batt", the info words
    // keeping their order in the text.
    const struct {
        const char* sText;
        Display expected;
    } good[] = {
        {"-1.234,V,DC", {"-1.234", "V", "DC", ""}},
        {"0L,kOhm,Auto,hold", {"0L", "kOhm", "", "Auto hold"}},
        {" 1.5,degC", {" 1.5", "\xF8" "C", "", ""}},
        {"12,hold,AC,Batt,myA", {"12", "myA", "AC", "hold Batt"}},
        {"", {"", "", "", ""}},
        {"1,A", {"1", "A", "", ""}},
    };
    for (const auto& c : good) {
        Display display;
        std::string error;
        ASSERT_TRUE(parseDisplay(c.sText, display, error)) << c.sText << ": " << error;
        EXPECT_EQ(display.digits, c.expected.digits);
        EXPECT_EQ(display.unit, c.expected.unit);
        EXPECT_EQ(display.current, c.expected.current);
        EXPECT_EQ(display.info, c.expected.info);
    }

    // A second unit or current is refused like an unknown word. The error must quote the whole
    // input, and the caller's display must keep its old digits, which the "untouched" mark proves.
    for (const char* bad : {"1.2.3,V", "1,V,mV", "1,AC,DC", "1,Volt", "1,V,Hold"}) {
        Display display{"untouched", "", "", ""};
        std::string error;
        EXPECT_FALSE(parseDisplay(bad, display, error)) << bad;
        EXPECT_NE(error.find(bad), std::string::npos) << error;
        EXPECT_EQ(display.digits, "untouched");
    }
}

}  // namespace
