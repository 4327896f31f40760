// The ES51922 family: frames of a UT61E in every mode as readings, read at
// 7O1 and at 8N1 (where the parity bit arrives as bit 7), and its frames
// found in a stream with rubbish between them.

#include "families.h"
#include "framesync.h"
#include "protocol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Reads hex words until the text ends or a word is not hex. The number goes through an unsigned
// int because extracting into an unsigned char would take a single character, not a value.
Bytes bytesOf(const char* sHex)
{
    std::istringstream in(sHex);
    Bytes bytes;
    unsigned int iByte = 0;
    while (in >> std::hex >> iByte)
        bytes.push_back(static_cast<unsigned char>(iByte));
    return bytes;
}

// The byte as it arrives at 8N1: bit 7 makes the count of ones odd.
unsigned char withParity(unsigned char byte)
{
    int nOnes = 0;
    // Only the low seven bits are counted. 0x30 has two ones and becomes 0xB0, 0x31 has three and
    // stays; the line end 0D 0A arrives as 0D 8A.
    for (int i = 0; i < 7; ++i)
        nOnes += (byte >> i) & 1;
    return nOnes % 2 == 0 ? static_cast<unsigned char>(byte | 0x80) : byte;
}

// Works on a copy, so the caller keeps the 7-bit bytes for the other pass.
Bytes withParity(Bytes bytes)
{
    for (unsigned char& byte : bytes)
        byte = withParity(byte);
    return bytes;
}

const Protocol& es51922()
{
    for (const Protocol& protocol : protocols())
        if (std::strcmp(protocol.sFamily, "es51922") == 0)
            return protocol;
    // There is no row to refer to here, so the exception ends the test instead of returning a
    // dangling reference.
    throw std::logic_error("no es51922 row");
}

constexpr double INF = std::numeric_limits<double>::infinity();
// A display of letters: the reading's text is checked instead.
constexpr double TEXT_SHOWN = std::numeric_limits<double>::quiet_NaN();

// One frame and the reading it must give. The unit keeps its prefix while dBase has it applied:
// 123.45 mV is 0.12345 with "mV".
struct Example {
    const char* sName;
    const char* sHex;
    Reading::Shown shown;
    double dBase;  // in the unit without its prefix
    const char* sUnit;
    const char* sCurrent;
    const char* sInfo;
};

// Byte 0 is the range, 1 to 5 the digits, 6 the function, 7 the status, 8 to 11 the options, then
// CR LF. In "volts" range 0x30 puts four decimals on 12345, giving 1.2345; in "minus" range 0x31
// puts three on 05000 and status 0x34 adds the sign. Status bit 3 chooses °C over °F and % over
// Hz. The °F frame still carries °C: 23.5 * 9 / 5 + 32 = 74.3. The finder test picks rows by
// index, so new rows belong at the end.
const Example EXAMPLES[] = {
    {"volts", "30 31 32 33 34 35 3b 30 30 30 3a 30 0d 0a",
     Reading::NUMBER, 1.2345, "V", "DC", "Auto"},
    {"minus", "31 30 35 30 30 30 3b 34 30 30 3a 30 0d 0a",
     Reading::NUMBER, -5, "V", "DC", "Auto"},
    {"millivolts", "34 31 32 33 34 35 3b 30 30 30 34 30 0d 0a",
     Reading::NUMBER, 0.12345, "mV", "AC", ""},
    {"kiloohms", "32 30 34 37 30 30 33 30 30 30 32 30 0d 0a",
     Reading::NUMBER, 4700, "kOhm", "", "Auto"},
    {"megaohms", "35 31 30 30 30 30 33 30 30 30 32 30 0d 0a",
     Reading::NUMBER, 1e7, "MOhm", "", "Auto"},
    {"overload", "36 32 32 35 38 30 33 31 30 30 32 30 0d 0a",
     Reading::OVERLOAD, INF, "MOhm", "", "Auto"},
    {"nanofarads", "31 31 30 30 30 30 36 30 30 30 32 30 0d 0a",
     Reading::NUMBER, 1e-7, "nF", "", "Auto"},
    {"microfarads", "33 31 30 30 35 30 36 30 30 30 32 30 0d 0a",
     Reading::NUMBER, 1.005e-5, "myF", "", "Auto"},
    {"hertz", "30 30 31 32 33 34 32 30 30 30 32 30 0d 0a",
     Reading::NUMBER, 12.34, "Hz", "", "Auto"},
    {"kilohertz", "33 30 31 30 30 30 32 30 30 30 32 30 0d 0a",
     Reading::NUMBER, 1000, "kHz", "", "Auto"},
    {"celsius", "30 30 30 32 33 35 34 38 30 30 30 30 0d 0a",
     Reading::NUMBER, 23.5, "\xF8" "C", "", ""},
    {"fahrenheit", "30 30 30 32 33 35 34 30 30 30 30 30 0d 0a",
     Reading::NUMBER, 74.3, "\xF8" "F", "", ""},
    {"microamperes", "30 31 32 33 34 35 3d 30 30 30 3a 30 0d 0a",
     Reading::NUMBER, 1.2345e-4, "myA", "DC", "Auto"},
    {"milliamperes", "31 30 35 30 30 30 3f 30 30 30 36 30 0d 0a",
     Reading::NUMBER, 0.05, "mA", "AC", "Auto"},
    {"22 A without Auto", "30 30 32 35 30 30 30 30 30 30 38 30 0d 0a",
     Reading::NUMBER, 2.5, "A", "DC", ""},
    {"diode", "30 30 35 38 33 30 31 30 30 30 30 30 0d 0a",
     Reading::NUMBER, 0.583, "V", "", "Diode"},
    {"hold", "31 31 32 33 34 35 3b 30 30 30 3a 32 0d 0a",
     Reading::NUMBER, 12.345, "V", "DC", "Auto hold"},
    {"duty", "30 30 30 32 35 30 32 38 30 30 30 30 0d 0a",
     Reading::NUMBER, 25, "%", "", ""},
    {"hertz of the V input", "31 30 30 35 30 30 3b 30 30 30 37 30 0d 0a",
     Reading::NUMBER, 50, "Hz", "AC", "Auto VAHZ"},
    {"continuity", "30 30 30 31 32 33 35 30 30 30 30 30 0d 0a",
     Reading::NUMBER, 1.23, "Ohm", "", "Ton"},
    {"rel max batt", "30 30 30 31 32 30 3b 36 3a 30 38 30 0d 0a",
     Reading::NUMBER, -0.012, "V", "DC", "Diff Max Batt"},
    {"manual amperes", "32 31 32 33 34 35 39 30 30 30 38 30 0d 0a",
     Reading::NUMBER, 123.45, "A", "DC", ""},
    {"duty under range", "30 30 30 30 30 30 32 38 30 38 30 30 0d 0a",
     Reading::TEXT, TEXT_SHOWN, "%", "", "UL"},
    // Below 2 Hz the display shows 0.00 Hz and the flag: a number, unlike duty.
    {"hertz under range", "30 30 30 30 30 30 32 30 30 38 32 30 0d 0a",
     Reading::NUMBER, 0, "Hz", "", "Auto UL"},
};

TEST(Es51922, ExampleFramesAsReadings)
{
    const Protocol& row = es51922();
    for (const Example& example : EXAMPLES) {
        for (bool bParity : {false, true}) {
            SCOPED_TRACE(std::string(example.sName) + (bParity ? " at 8N1" : " at 7O1"));
            const Bytes frame = bParity ? withParity(bytesOf(example.sHex)) : bytesOf(example.sHex);
            // The size is checked first because valid and parse get a bare pointer and no length.
            ASSERT_EQ(frame.size(), static_cast<std::size_t>(row.iFrameSize));
            ASSERT_TRUE(row.valid(frame.data()));
            Reading reading;
            row.parse(frame.data(), 0, reading);
            EXPECT_EQ(reading.shown, example.shown);
            // NaN marks a row checked by its text. Infinity is compared exactly, as the difference
            // of two infinities is NaN and would fail a tolerance. The tolerance is relative, so
            // an expected 0 must be met exactly.
            if (std::isnan(example.dBase))
                EXPECT_STREQ(reading.sDisplay, "UL");
            else if (std::isinf(example.dBase))
                EXPECT_EQ(reading.baseValue(), example.dBase);
            else
                EXPECT_NEAR(reading.baseValue(), example.dBase, 1e-9 * std::fabs(example.dBase));
            EXPECT_STREQ(reading.sUnit, example.sUnit);
            EXPECT_STREQ(reading.sCurrent, example.sCurrent);
            EXPECT_STREQ(reading.sInfo, example.sInfo);
        }
    }
}

// Each spoilt frame breaks one rule of a good one and must be passed over;
// the good ones around cut, doubled and shifted frames must all be found.
TEST(Es51922, FinderTakesOnlyWholeGoodFrames)
{
    const Bytes volts = bytesOf(EXAMPLES[0].sHex);
    const Bytes ohms = bytesOf(EXAMPLES[3].sHex);
    const Bytes continuity = bytesOf(EXAMPLES[19].sHex);
    // Under overload the digits carry no number, so a byte there that is no digit must not cost
    // the frame.
    Bytes overloadWithJunkDigits = bytesOf(EXAMPLES[5].sHex);
    overloadWithJunkDigits[2] = 0x3F;

    auto spoilt = [](const char* sHex, int iByte, unsigned char byte) {
        Bytes frame = bytesOf(sHex);
        frame[iByte] = byte;
        return frame;
    };
    // Each frame is good but for the one byte named, so a frame wrongly let through points at its
    // rule.
    const std::vector<Bytes> spoilts = {
        spoilt(EXAMPLES[0].sHex, 3, 0x3A),   // a digit that is none
        spoilt(EXAMPLES[0].sHex, 2, 0x42),   // outside 0x30..0x3F
        spoilt(EXAMPLES[0].sHex, 0, 0x35),   // no such V range
        spoilt(EXAMPLES[0].sHex, 6, 0x37),   // no such function
        spoilt(EXAMPLES[0].sHex, 9, 0x31),   // option 2 bit 0
        spoilt(EXAMPLES[0].sHex, 11, 0x38),  // option 4 bit 3
        spoilt(EXAMPLES[0].sHex, 10, 0x3E),  // AC and DC
        spoilt(EXAMPLES[0].sHex, 13, 0x0B),  // no LF
        spoilt(EXAMPLES[15].sHex, 0, 0x31),  // diode has one range
        spoilt(EXAMPLES[14].sHex, 0, 0x31),  // 22 A has one range
        spoilt(EXAMPLES[8].sHex, 0, 0x32),   // the Hz table's gap
    };

    // The stream opens with the tail of a frame and some noise, as when a port is opened midway.
    Bytes stream = {0x0D, 0x0A, 0x37, 0xB5, 0x00, 0xFF};
    std::vector<Bytes> goods;
    auto good = [&](const Bytes& frame) {
        stream.insert(stream.end(), frame.begin(), frame.end());
        goods.push_back(frame);
    };
    good(volts);
    // Eight bytes of a frame cut off; the whole one right behind must not be lost with them.
    stream.insert(stream.end(), ohms.begin(), ohms.begin() + 8);
    good(ohms);
    good(ohms);
    // 0x33 could itself be a range byte, so a finder that starts on it is one byte off and has to
    // shift back.
    stream.push_back(0x33);
    good(overloadWithJunkDigits);
    // A good frame follows each spoilt one, which shows that refusing a frame does not swallow the
    // start of the next.
    for (const Bytes& frame : spoilts) {
        stream.insert(stream.end(), frame.begin(), frame.end());
        good(continuity);
    }
    // All but the LF: this last frame must not be reported.
    stream.insert(stream.end(), volts.begin(), volts.begin() + 13);

    for (bool bParity : {false, true}) {
        SCOPED_TRACE(bParity ? "at 8N1" : "at 7O1");
        std::vector<Bytes> sent;
        for (const Bytes& frame : goods)
            sent.push_back(bParity ? withParity(frame) : frame);
        // A new finder for each pass, because the stream ends inside a frame.
        FrameSync sync(es51922());
        std::vector<Bytes> found;
        for (unsigned char byte : bParity ? withParity(stream) : stream)
            if (sync.push(byte) == FrameSync::COMPLETE)
                found.emplace_back(sync.frame(), sync.frame() + ES51922_FRAME_SIZE);
        // Order and number count too: 4 frames and then 11 after the spoilt ones. At 8N1 the
        // frames found still carry their parity bits, hence the comparison with sent.
        EXPECT_EQ(found, sent);
    }
}

}  // namespace
