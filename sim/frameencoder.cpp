/*
 * Builds a 14-byte frame of LCD segments from a Display. encodeFrame first writes each byte's
 * position, 1 to 14, into its high four bits; digits, unit, current and annunciators are then
 * looked up in the tables and ORed into the low four bits. Those later steps share nothing but the
 * frame, so their order does not matter. A name without a table entry ends in refuse, whose
 * exception leaves the caller without a frame.
 */
#include "frameencoder.h"

#include "framekind.h"

#include <cstddef>
#include <sstream>

namespace {

// One display bit: frame byte (counted from 1), bit mask, and its name.
// Written out here again rather than shared with the decoder: the tests
// encode with these tables and decode with the program's, so a slip in
// one of them shows instead of cancelling out.
struct Segment {
    int iByte;
    unsigned char mask;
    const char* sName;
};

constexpr Segment PREFIXES[] = {
    {10, 0x02, "k"}, {10, 0x04, "n"}, {10, 0x08, "my"},
    {11, 0x02, "M"}, {11, 0x04, "%"}, {11, 0x08, "m"},
};
// The degree string is split after \xF8 because a hex escape takes in every hex digit that
// follows, and C is one.
constexpr Segment UNITS[] = {
    {12, 0x04, "Ohm"}, {12, 0x08, "F"}, {13, 0x02, "Hz"}, {13, 0x04, "V"},
    {13, 0x08, "A"},   {14, 0x02, "HFE"}, {14, 0x04, "\xF8" "C"},
};
constexpr Segment CURRENTS[] = {{1, 0x08, "AC"}, {1, 0x04, "DC"}};
constexpr Segment ANNUNCIATORS[] = {
    {12, 0x02, "Diff"}, {1, 0x02, "Auto"}, {1, 0x01, "RS232"}, {10, 0x01, "Diode"},
    {11, 0x01, "Ton"},  {12, 0x01, "hold"}, {13, 0x01, "Batt"},
};

// What a digit place can show, as segment codes: bit 0 to bit 6 stand for
// the segments a, f, e, b, g, c, d.
struct Glyph {
    char cShown;
    unsigned char code;
};
// The blank has an entry too, so that the padding encodeDigits puts on the left is encoded like
// any other place.
constexpr Glyph GLYPHS[] = {
    {' ', 0x00}, {'0', 0x6F}, {'1', 0x28}, {'2', 0x5D}, {'3', 0x79}, {'4', 0x3A},
    {'5', 0x73}, {'6', 0x77}, {'7', 0x29}, {'8', 0x7F}, {'9', 0x7B},
    {'L', 0x46}, {'E', 0x57}, {'F', 0x17}, {'H', 0x3E}, {'P', 0x1F}, {'C', 0x47},
    {'A', 0x3F}, {'b', 0x76}, {'d', 0x7C}, {'n', 0x34}, {'o', 0x74}, {'r', 0x14},
    {'t', 0x56}, {'u', 0x64},
};

[[noreturn]] void refuse(const std::string& what, const std::string& text)
{
    throw std::invalid_argument(what + " \"" + text + "\"");
}

template <std::size_t N>
const Segment* find(const Segment (&segments)[N], const std::string& name)
{
    for (const Segment& segment : segments) {
        if (name == segment.sName)
            return &segment;
    }
    return nullptr;
}

void light(Frame& frame, const Segment& segment)
{
    frame[segment.iByte - 1] |= segment.mask;
}

void encodeDigits(Frame& frame, const std::string& digits)
{
    std::string places = digits;
    if (!places.empty() && places[0] == '-') {
        // The first digit puts just three bits into this byte, which leaves 0x08 free for the
        // minus.
        frame[1] |= 0x08;
        places.erase(0, 1);
    }
    int iPoint = -1;  // the place the point stands left of, before alignment
    std::string::size_type point = places.find('.');
    if (point != std::string::npos) {
        if (places.find('.', point + 1) != std::string::npos)
            refuse("more than one decimal point in", digits);
        places.erase(point, 1);
        iPoint = static_cast<int>(point);
    }
    if (places.size() > 4)
        refuse("more than four digit places in", digits);
    // "1.5" has become "15" with iPoint 1; iShift is 2, the places are "  15", and the point moves
    // along to iDigit 3, bit 0x08 of byte 8.
    int iShift = 4 - static_cast<int>(places.size());
    places.insert(0, static_cast<std::string::size_type>(iShift), ' ');

    for (int iPlace = 0; iPlace < 4; ++iPlace) {
        const Glyph* glyph = nullptr;
        for (const Glyph& g : GLYPHS) {
            if (g.cShown == places[static_cast<std::size_t>(iPlace)])
                glyph = &g;
        }
        if (!glyph)
            refuse("no such digit in", digits);
        // The code's low three bits go into the first byte of the pair, the other four into the
        // second: '4' is 0x3A, so the first place gives 0x22 and 0x37.
        frame[1 + 2 * iPlace] |= glyph->code & 0x07;
        frame[2 + 2 * iPlace] |= glyph->code >> 3;
    }

    if (iPoint >= 0) {
        // Only digits 2, 3 and 4 have a point to their left (bytes 4, 6, 8).
        int iDigit = iPoint + iShift;
        // This refuses ".1234", whose point lands at 0, and "1234.", where it lands at 4; ".5"
        // passes, since alignment moves its point to 3.
        if (iDigit < 1 || iDigit > 3)
            refuse("no decimal point at that place in", digits);
        frame[static_cast<std::size_t>(3 + 2 * (iDigit - 1))] |= 0x08;
    }
}

template <std::size_t N>
void encodeOne(Frame& frame, const Segment (&segments)[N], const std::string& name)
{
    const Segment* segment = find(segments, name);
    if (!segment)
        refuse("not shown by the meter:", name);
    light(frame, *segment);
}

// Matches the unit at the end of the text and looks up what stands before it as a prefix: "mV"
// ends in "V" and leaves "m". When the rest is no prefix the search goes on with the next unit.
void encodeUnit(Frame& frame, const std::string& unit)
{
    if (unit.empty())
        return;
    for (const Segment& u : UNITS) {
        std::string name = u.sName;
        if (unit.size() < name.size() || unit.compare(unit.size() - name.size(), name.size(), name) != 0)
            continue;
        std::string prefix = unit.substr(0, unit.size() - name.size());
        if (prefix.empty()) {
            light(frame, u);
            return;
        }
        if (const Segment* p = find(PREFIXES, prefix)) {
            light(frame, *p);
            light(frame, u);
            return;
        }
    }
    // "%" stands among the prefixes and no unit ends in it, so it is found here; what is no prefix
    // either is refused.
    encodeOne(frame, PREFIXES, unit);
}

}  // namespace

Frame encodeFrame(const Display& display)
{
    Frame frame;
    // The loop gives every byte its value, 0x10 to 0xE0, before anything is ORed in. All masks lie
    // within 0x0F and leave the position untouched.
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<unsigned char>((i + 1) << 4);

    encodeDigits(frame, display.digits);
    encodeUnit(frame, display.unit);
    if (!display.current.empty())
        encodeOne(frame, CURRENTS, display.current);
    std::istringstream info(display.info);
    std::string name;
    while (info >> name)
        encodeOne(frame, ANNUNCIATORS, name);
    return frame;
}

bool parseDisplay(const std::string& text, Display& display, std::string& error)
{
    return parseDisplay(dt9062Kind(), text, display, error);
}
