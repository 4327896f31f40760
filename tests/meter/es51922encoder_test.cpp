#include "es51922encoder.h"
#include "framebytes.h"

#include <gtest/gtest.h>

namespace {

TEST(Es51922Encoder, FramesOfKnownDisplays)
{
    const struct {
        Display display;
        const char* pFrame;
    } cases[] = {
        // the range is the one whose point and unit the digits have
        {{"1.2345", "V", "DC", "Auto"}, "30 31 32 33 34 35 3b 30 30 30 3a 30 0d 0a"},
        {{"-5.000", "V", "DC", "Auto"}, "31 30 35 30 30 30 3b 34 30 30 3a 30 0d 0a"},
        {{"123.45", "mV", "AC", ""}, "34 31 32 33 34 35 3b 30 30 30 34 30 0d 0a"},
        {{"4.700", "kOhm", "", "Auto"}, "32 30 34 37 30 30 33 30 30 30 32 30 0d 0a"},
        // an overload without a point: the unit's top range
        {{"0L", "MOhm", "", "Auto"}, "36 32 32 35 38 30 33 31 30 30 32 30 0d 0a"},
        {{"10.050", "myF", "", "Auto"}, "33 31 30 30 35 30 36 30 30 30 32 30 0d 0a"},
        {{"1.000", "kHz", "", "Auto"}, "33 30 31 30 30 30 32 30 30 30 32 30 0d 0a"},
        // temperature: JUDGE for °C; °F goes out as the °C it is shown from
        {{"23.5", "\xF8" "C", "", ""}, "30 30 30 32 33 35 34 38 30 30 30 30 0d 0a"},
        {{"74.3", "\xF8" "F", "", ""}, "30 30 30 32 33 35 34 30 30 30 30 30 0d 0a"},
        {{"50.00", "mA", "AC", "Auto"}, "31 30 35 30 30 30 3f 30 30 30 36 30 0d 0a"},
        // the 22 A input before the clamp range of the same display
        {{"2.500", "A", "DC", ""}, "30 30 32 35 30 30 30 30 30 30 38 30 0d 0a"},
        {{"123.45", "A", "DC", ""}, "32 31 32 33 34 35 39 30 30 30 38 30 0d 0a"},
        {{"0.5830", "V", "", "Diode"}, "30 30 35 38 33 30 31 30 30 30 30 30 0d 0a"},
        {{"1.23", "Ohm", "", "Ton"}, "30 30 30 31 32 33 35 30 30 30 30 30 0d 0a"},
        {{"12.345", "V", "DC", "Auto hold"}, "31 31 32 33 34 35 3b 30 30 30 3a 32 0d 0a"},
        {{"25.0", "%", "", ""}, "30 30 30 32 35 30 32 38 30 30 30 30 0d 0a"},
        {{"0.0", "%", "", "UL"}, "30 30 30 30 30 30 32 38 30 38 30 30 0d 0a"},
        {{"-0.0120", "V", "DC", "Diff Max Batt"}, "30 30 30 31 32 30 3b 36 3a 30 38 30 0d 0a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hexOf(encodeEs51922(c.display)), hexOf(frameOf(c.pFrame)))
            << "\"" << c.display.digits << "\" " << c.display.unit << " " << c.display.info;
    }
}

TEST(Es51922Encoder, RefusesWhatItCannotShow)
{
    const Display cases[] = {
        {"1.234", "mV", "", ""},       // no mV range with three decimals
        {"123456", "V", "", ""},      // six places
        {"0.583", "V", "", "Diode"},  // diode is 2.2000 V only
        {"1.2", "Ohm", "", "Ton"},    // continuity is 220.00 Ohm only
        {"1.00", "Ohm", "", "Ton Diode"},
        {"1.0", "HFE", "", ""},
        {"1.0", "V", "", "APO"},
        {"1.0", "V", "", "Bar"},
        {"E", "", "", ""},
    };
    for (const Display& d : cases) {
        EXPECT_THROW(encodeEs51922(d), std::invalid_argument)
            << "\"" << d.digits << "\" " << d.unit << " " << d.info;
    }
}

}  // namespace
