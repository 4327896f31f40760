#include "families.h"
#include "framesync.h"
#include "protocol.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Frame = std::array<unsigned char, FS9922_FRAME_SIZE>;

const Protocol& fs9922Row()
{
    for (const Protocol& protocol : protocols())
        if (std::strcmp(protocol.sFamily, "fs9922") == 0)
            return protocol;
    ADD_FAILURE() << "no fs9922 row";
    return protocols().front();
}

MeterKind kindOf(const char* sModel)
{
    const Protocol& row = fs9922Row();
    for (const MeterModel& model : row.models)
        if (std::strcmp(model.sWord, sModel) == 0)
            return MeterKind{&row, &model};
    ADD_FAILURE() << "no model " << sModel;
    return MeterKind{&row, nullptr};
}

constexpr double INF = HUGE_VAL;

// The example frames, written out byte by byte, and what each must read as.
TEST(Fs9922, ExampleFrames)
{
    const struct {
        const char* sName;
        const char* sModel;
        Frame frame;
        double dBase;
        const char* sUnit;
        const char* sCurrent;
        const char* sInfo;
    } cases[] = {
        {"F1", "ut61d", {0x2b, 0x33, 0x39, 0x31, 0x32, 0x20, 0x31, 0x31, 0x00, 0x00, 0x80, 0x27, 0x0d, 0x0a},
         3.912, "V", "DC", "Auto Bar=39"},
        {"F2", "ut61d", {0x2d, 0x31, 0x32, 0x33, 0x34, 0x20, 0x32, 0x30, 0x00, 0x00, 0x80, 0x00, 0x0d, 0x0a},
         -12.34, "V", "DC", "Auto"},
        {"F3", "ut61d", {0x2b, 0x32, 0x33, 0x31, 0x35, 0x20, 0x34, 0x08, 0x00, 0x40, 0x80, 0x00, 0x0d, 0x0a},
         0.2315, "mV", "AC", ""},
        {"F4", "ut61d", {0x2b, 0x35, 0x36, 0x30, 0x32, 0x20, 0x31, 0x20, 0x00, 0x20, 0x20, 0x00, 0x0d, 0x0a},
         5602, "kOhm", "", "Auto"},
        {"F5", "ut61d", {0x2b, 0x31, 0x30, 0x32, 0x35, 0x20, 0x32, 0x20, 0x00, 0x10, 0x20, 0x00, 0x0d, 0x0a},
         1.025e7, "MOhm", "", "Auto"},
        {"F6", "ut61d", {0x2b, 0x3f, 0x30, 0x3a, 0x3f, 0x20, 0x32, 0x20, 0x00, 0x10, 0x20, 0x00, 0x0d, 0x0a},
         INF, "MOhm", "", "Auto"},
        {"F7", "ut61d", {0x2b, 0x34, 0x37, 0x35, 0x32, 0x20, 0x32, 0x20, 0x02, 0x00, 0x04, 0x00, 0x0d, 0x0a},
         4.752e-8, "nF", "", "Auto"},
        {"F8", "ut61d", {0x2b, 0x32, 0x32, 0x30, 0x34, 0x20, 0x34, 0x20, 0x00, 0x80, 0x04, 0x00, 0x0d, 0x0a},
         2.204e-4, "myF", "", "Auto"},
        {"F9", "ut61d", {0x2b, 0x35, 0x30, 0x30, 0x30, 0x20, 0x32, 0x20, 0x00, 0x00, 0x08, 0x00, 0x0d, 0x0a},
         50, "Hz", "", "Auto"},
        {"F10", "ut61d", {0x2b, 0x31, 0x30, 0x30, 0x30, 0x20, 0x31, 0x20, 0x00, 0x20, 0x08, 0x00, 0x0d, 0x0a},
         1000, "kHz", "", "Auto"},
        {"F11", "ut61d", {0x2b, 0x30, 0x30, 0x32, 0x33, 0x20, 0x30, 0x00, 0x00, 0x00, 0x02, 0x00, 0x0d, 0x0a},
         23, "\xF8" "C", "", ""},
        {"F12", "ut61d", {0x2d, 0x30, 0x30, 0x30, 0x34, 0x20, 0x30, 0x00, 0x00, 0x00, 0x01, 0x00, 0x0d, 0x0a},
         -4, "\xF8" "F", "", ""},
        {"F13", "ut61d", {0x2b, 0x31, 0x32, 0x33, 0x34, 0x20, 0x34, 0x30, 0x00, 0x80, 0x40, 0x00, 0x0d, 0x0a},
         1.234e-4, "myA", "DC", "Auto"},
        {"F14", "ut61d", {0x2b, 0x34, 0x35, 0x36, 0x37, 0x20, 0x32, 0x28, 0x00, 0x40, 0x40, 0x00, 0x0d, 0x0a},
         0.04567, "mA", "AC", "Auto"},
        {"F15", "ut61d", {0x2b, 0x32, 0x33, 0x34, 0x35, 0x20, 0x31, 0x10, 0x00, 0x00, 0x40, 0x00, 0x0d, 0x0a},
         2.345, "A", "DC", ""},
        // V and the diode bit together are one unit, and a diode is neither AC nor DC.
        {"F16", "ut61d", {0x2b, 0x30, 0x35, 0x38, 0x33, 0x20, 0x31, 0x00, 0x00, 0x04, 0x80, 0x00, 0x0d, 0x0a},
         0.583, "V", "", "Diode"},
        {"F17", "ut61d", {0x2b, 0x31, 0x32, 0x33, 0x34, 0x20, 0x31, 0x32, 0x00, 0x00, 0x80, 0x00, 0x0d, 0x0a},
         1.234, "V", "DC", "Auto hold"},
        {"F18", "ut61d", {0x2b, 0x30, 0x31, 0x32, 0x33, 0x20, 0x34, 0x00, 0x00, 0x08, 0x20, 0x00, 0x0d, 0x0a},
         12.3, "Ohm", "", "Ton"},
        {"F19", "ut61d", {0x2b, 0x30, 0x35, 0x30, 0x30, 0x20, 0x34, 0x00, 0x00, 0x02, 0x00, 0x00, 0x0d, 0x0a},
         50, "%", "", ""},
        {"F20", "ut61d", {0x2b, 0x30, 0x31, 0x32, 0x33, 0x20, 0x30, 0x00, 0x00, 0x00, 0x10, 0x00, 0x0d, 0x0a},
         123, "HFE", "", ""},
        {"F21", "ut61d", {0x2d, 0x30, 0x30, 0x31, 0x32, 0x20, 0x31, 0x14, 0x24, 0x00, 0x80, 0x00, 0x0d, 0x0a},
         -0.012, "V", "DC", "Diff Max Batt"},
        // The point byte 3 of the chip's datasheet.
        {"F22", "ut61d", {0x2b, 0x31, 0x32, 0x33, 0x34, 0x20, 0x33, 0x10, 0x00, 0x00, 0x80, 0x00, 0x0d, 0x0a},
         123.4, "V", "DC", ""},
        // Z1 alone: the VC-830's diode mode, a maker's symbol on any other meter.
        {"F23", "vc830", {0x2b, 0x30, 0x35, 0x38, 0x33, 0x20, 0x31, 0x00, 0x80, 0x00, 0x00, 0x00, 0x0d, 0x0a},
         0.583, "V", "", "Diode"},
        {"F23", "ut61d", {0x2b, 0x30, 0x35, 0x38, 0x33, 0x20, 0x31, 0x00, 0x80, 0x00, 0x00, 0x00, 0x0d, 0x0a},
         0.583, "", "", "Z1"},
        // Beyond the examples: a DC bit beside the diode, a negative bar
        // graph, every maker's symbol.
        {"F16 with DC", "ut61d", {0x2b, 0x30, 0x35, 0x38, 0x33, 0x20, 0x31, 0x10, 0x00, 0x04, 0x80, 0x00, 0x0d, 0x0a},
         0.583, "V", "", "Diode"},
        {"F21 with bar", "ut61d", {0x2d, 0x30, 0x30, 0x31, 0x32, 0x20, 0x31, 0x15, 0x24, 0x00, 0x80, 0x8c, 0x0d, 0x0a},
         -0.012, "V", "DC", "Diff Max Batt Bar=-12"},
        {"F23 with Z1-Z4", "vc830", {0x2b, 0x30, 0x35, 0x38, 0x33, 0x20, 0x31, 0x00, 0xc1, 0x01, 0x00, 0x00, 0x0d, 0x0a},
         0.583, "V", "", "Diode Z2 Z3 Z4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sName) + " " + c.sModel);
        const MeterKind kind = kindOf(c.sModel);
        ASSERT_TRUE(fs9922Valid(c.frame.data()));
        const Reading reading = readingOf(kind, c.frame.data());
        if (std::isinf(c.dBase)) {
            EXPECT_EQ(reading.shown, Reading::OVERLOAD);
            EXPECT_EQ(reading.baseValue(), c.dBase);
        } else {
            EXPECT_EQ(reading.shown, Reading::NUMBER);
            EXPECT_NEAR(reading.baseValue(), c.dBase, std::fabs(c.dBase) * 1e-12);
        }
        EXPECT_STREQ(reading.sUnit, c.sUnit);
        EXPECT_STREQ(reading.sCurrent, c.sCurrent);
        EXPECT_STREQ(reading.sInfo, c.sInfo);
        EXPECT_STREQ(reading.sKind, kind.shown());
    }
}

// Example frames with one byte changed. Each change breaks one rule of a
// frame; fits must already refuse the bytes up to the changed one, so that
// the finder lets go of them there and not only when the window is full.
TEST(Fs9922, SpoiltFramesAreRefusedAtTheSpoiltByte)
{
    const Frame f1 = {0x2b, 0x33, 0x39, 0x31, 0x32, 0x20, 0x31, 0x31, 0x00, 0x00, 0x80, 0x27, 0x0d, 0x0a};
    const Frame f6 = {0x2b, 0x3f, 0x30, 0x3a, 0x3f, 0x20, 0x32, 0x20, 0x00, 0x10, 0x20, 0x00, 0x0d, 0x0a};
    const Frame f7 = {0x2b, 0x34, 0x37, 0x35, 0x32, 0x20, 0x32, 0x20, 0x02, 0x00, 0x04, 0x00, 0x0d, 0x0a};
    const Frame f19 = {0x2b, 0x30, 0x35, 0x30, 0x30, 0x20, 0x34, 0x00, 0x00, 0x02, 0x00, 0x00, 0x0d, 0x0a};
    const struct {
        const char* sRule;
        const Frame* pBase;
        int iPlace;
        unsigned char byte;
    } cases[] = {
        {"sign", &f1, 0, ' '},
        {"digit", &f1, 3, 'A'},
        {"digit after overload start", &f6, 2, '1'},
        {"overload end", &f6, 4, '1'},
        {"space", &f1, 5, '0'},
        {"point", &f1, 6, '5'},
        {"SB1 bit 7", &f1, 7, 0xB1},
        {"SB1 bit 6", &f1, 7, 0x71},
        {"AC and DC", &f1, 7, 0x39},
        {"milli and kilo", &f1, 9, 0x60},
        {"micro beside nano", &f7, 9, 0x80},
        {"V and Ohm", &f1, 10, 0xA0},
        {"V beside percent", &f19, 10, 0x80},
        {"CR", &f1, 12, 0x0a},
        {"LF", &f1, 13, 0x0d},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sRule);
        Frame spoilt = *c.pBase;
        spoilt[static_cast<std::size_t>(c.iPlace)] = c.byte;
        EXPECT_FALSE(fs9922Valid(spoilt.data()));
        EXPECT_TRUE(fs9922Fits(spoilt.data(), c.iPlace));
        if (c.iPlace + 1 < FS9922_FRAME_SIZE) {
            EXPECT_FALSE(fs9922Fits(spoilt.data(), c.iPlace + 1));
        }
    }
}

// A stream as a port delivers it: frames cut off, repeated, after noise,
// with CR LF inside their status bytes, spoilt. Exactly the good frames must
// come out, in order.
TEST(Fs9922, FrameSyncFindsExactlyTheGoodFrames)
{
    const Frame f1 = {0x2b, 0x33, 0x39, 0x31, 0x32, 0x20, 0x31, 0x31, 0x00, 0x00, 0x80, 0x27, 0x0d, 0x0a};
    const Frame f6 = {0x2b, 0x3f, 0x30, 0x3a, 0x3f, 0x20, 0x32, 0x20, 0x00, 0x10, 0x20, 0x00, 0x0d, 0x0a};
    const Frame f21 = {0x2d, 0x30, 0x30, 0x31, 0x32, 0x20, 0x31, 0x14, 0x24, 0x00, 0x80, 0x00, 0x0d, 0x0a};
    // AC, REL, bar graph; APO and nano: SB1 SB2 are CR LF. Farad, bar count 10 (LF).
    const Frame crlfInside = {0x2b, 0x31, 0x32, 0x33, 0x34, 0x20, 0x31, 0x0d, 0x0a, 0x00, 0x04, 0x0a, 0x0d, 0x0a};
    Frame spoiltSb1 = f21;
    spoiltSb1[7] = 0x54;  // bit 6 of SB1 set
    Frame twoUnits = f1;
    twoUnits[10] = 0xC0;  // V and A

    std::vector<unsigned char> stream;
    std::vector<Frame> expected;
    auto add = [&](const unsigned char* p, std::size_t n) { stream.insert(stream.end(), p, p + n); };
    auto good = [&](const Frame& frame) {
        add(frame.data(), frame.size());
        expected.push_back(frame);
    };
    auto spoilt = [&](const Frame& frame) { add(frame.data(), frame.size()); };

    add(f1.data() + 5, 9);  // the port opened in the middle of a frame
    good(f1);
    good(f1);
    add(f6.data(), 8);  // cut off
    good(f6);
    const unsigned char noise[] = {'+', '1', 0x0d, 0x0a, '-', '?', '0', ':', 0xff, ' ', '4', 0x00};
    add(noise, sizeof noise);
    good(crlfInside);
    spoilt(spoiltSb1);
    good(f21);
    spoilt(twoUnits);
    good(crlfInside);
    spoilt(f1);
    stream.pop_back();  // its LF lost
    good(f21);

    FrameSync sync(fs9922Row());
    std::vector<Frame> found;
    for (unsigned char byte : stream) {
        if (sync.push(byte) == FrameSync::COMPLETE) {
            Frame frame;
            std::memcpy(frame.data(), sync.frame(), frame.size());
            found.push_back(frame);
        }
    }
    EXPECT_EQ(found, expected);
    EXPECT_EQ(sync.collected(), 0);

    // The frame with CR LF inside reads as its bits say.
    const Reading reading = readingOf(MeterKind{&fs9922Row(), nullptr}, crlfInside.data());
    EXPECT_STREQ(reading.sUnit, "nF");
    EXPECT_STREQ(reading.sCurrent, "");
    EXPECT_STREQ(reading.sInfo, "Diff APO Bar=10");
    EXPECT_STREQ(reading.sKind, "FS9922");
}

}  // namespace
