/*
 * Holds the FS9922 encoder to literal frames and to a list of displays it must turn down. Both
 * tests call encodeFs9922 with a display and a meter model, because the model can change the
 * bytes: the same diode reading gives two different frames in the first table. Nothing is decoded
 * here, so the expected bytes do not depend on a decoder that might share an error with the
 * encoder.
 */
#include "fs9922encoder.h"
#include "framebytes.h"

#include <gtest/gtest.h>

namespace {

TEST(Fs9922Encoder, FramesOfKnownDisplays)
{
    const struct {
        Display display;
        Fs9922Model model;
        // Sign, four digits, a space, the point byte, four flag bytes, the bar graph, then CR LF.
        // A display with fewer digits is filled with zeros on the left: "12.3" goes out as 0123
        // with point byte 34, which reads 012.3.
        const char* pFrame;
    } cases[] = {
        // point byte: 1 d.ddd, 2 dd.dd, 4 ddd.d, 0 dddd; the bar graph at 100
        // counts a segment
        {{"3.912", "V", "DC", "Auto Bar"}, Fs9922Model::DMM4, "2b 33 39 31 32 20 31 31 00 00 80 27 0d 0a"},
        {{"-12.34", "V", "DC", "Auto"}, Fs9922Model::DMM4, "2d 31 32 33 34 20 32 30 00 00 80 00 0d 0a"},
        {{"231.5", "mV", "AC", ""}, Fs9922Model::DMM4, "2b 32 33 31 35 20 34 08 00 40 80 00 0d 0a"},
        // an overload keeps its range's point
        {{" 0.L ", "MOhm", "", "Auto"}, Fs9922Model::DMM4, "2b 3f 30 3a 3f 20 32 20 00 10 20 00 0d 0a"},
        {{"47.52", "nF", "", "Auto"}, Fs9922Model::DMM4, "2b 34 37 35 32 20 32 20 02 00 04 00 0d 0a"},
        {{"123.4", "myA", "DC", "Auto"}, Fs9922Model::DMM4, "2b 31 32 33 34 20 34 30 00 80 40 00 0d 0a"},
        {{"-4", "\xF8" "F", "", ""}, Fs9922Model::DMM4, "2d 30 30 30 34 20 30 00 00 00 01 00 0d 0a"},
        {{"0.583", "V", "", "Diode"}, Fs9922Model::DMM4, "2b 30 35 38 33 20 31 00 00 04 80 00 0d 0a"},
        // the VC-830 shows diode mode by its Z1 alone
        {{"0.583", "V", "", "Diode"}, Fs9922Model::VC830, "2b 30 35 38 33 20 31 00 80 00 00 00 0d 0a"},
        {{"12.3", "Ohm", "", "Ton"}, Fs9922Model::DMM3, "2b 30 31 32 33 20 34 00 00 08 20 00 0d 0a"},
        {{"50.0", "%", "", ""}, Fs9922Model::DMM3, "2b 30 35 30 30 20 34 00 00 02 00 00 0d 0a"},
        {{"123", "HFE", "", ""}, Fs9922Model::DMM4, "2b 30 31 32 33 20 30 00 00 00 10 00 0d 0a"},
        {{"-0.012", "V", "DC", "Diff Max Batt"}, Fs9922Model::DMM4, "2d 30 30 31 32 20 31 14 24 00 80 00 0d 0a"},
        {{"1.234", "V", "DC", "Auto hold"}, Fs9922Model::DMM4, "2b 31 32 33 34 20 31 32 00 00 80 00 0d 0a"},
    };
    for (const auto& c : cases) {
        // Both sides become hex text, so a failure shows the differing bytes.
        EXPECT_EQ(hexOf(encodeFs9922(c.display, c.model)), hexOf(frameOf(c.pFrame)))
            << "\"" << c.display.digits << "\" " << c.display.unit << " " << c.display.info;
    }
}

TEST(Fs9922Encoder, RefusesWhatItCannotShow)
{
    // V is a unit the first table encodes, so the rows with V are refused for their digits or for
    // the words beside the unit.
    const struct {
        Display display;
        Fs9922Model model;
    } cases[] = {
        {{"12345", "V", "", ""}, Fs9922Model::DMM4},   // five places
        {{"1.2345", "V", "", ""}, Fs9922Model::DMM4},  // four decimals
        {{"1.", "V", "", ""}, Fs9922Model::DMM4},
        {{"E", "", "", ""}, Fs9922Model::DMM4},  // letters are segments, not ASCII
        {{"1 2", "V", "", ""}, Fs9922Model::DMM4},
        {{"", "V", "", ""}, Fs9922Model::DMM4},
        {{"1", "V", "AC", "DC"}, Fs9922Model::DMM4},
        {{"1", "m%", "", ""}, Fs9922Model::DMM4},  // no prefix on %
        {{"1", "Volt", "", ""}, Fs9922Model::DMM4},
        {{"1", "V", "", "RS232"}, Fs9922Model::DMM4},
        {{"1", "V", "", "UL"}, Fs9922Model::DMM4},
        {{"23", "\xF8" "C", "", ""}, Fs9922Model::DMM3},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(encodeFs9922(c.display, c.model), std::invalid_argument)
            << "\"" << c.display.digits << "\" " << c.display.unit << " " << c.display.info;
    }
}

}  // namespace
