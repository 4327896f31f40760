#include "dt9062.h"

#include <cstddef>
#include <limits>

namespace {

// The seven segments of one digit place as one code, bit 0 to bit 6 standing
// for the segments a, f, e, b, g, c, d: the first byte of the pair holds a,
// f, e in its bits 0-2, the second b, g, c, d in its bits 0-3.
int siebenbit(unsigned char byte1, unsigned char byte2)
{
    return (byte1 & 0x07) | ((byte2 & 0x0F) << 3);
}

// How the meter shows an overload: the segments d, e, f, a capital L.
constexpr int OVERLOAD_L = 0x46;

// One display bit, by frame byte (counted from 1) and bit mask, and its text.
struct Segment {
    int iByte;
    unsigned char mask;
    const char* sText;
};

// In the order of precedence: the first prefix and the first unit that are
// lit make the unit text.
constexpr Segment PREFIXES[] = {
    {10, 0x02, "k"}, {10, 0x04, "n"}, {10, 0x08, "my"},
    {11, 0x02, "M"}, {11, 0x04, "%"}, {11, 0x08, "m"},
};
constexpr Segment UNITS[] = {
    {12, 0x04, "Ohm"}, {12, 0x08, "F"}, {13, 0x02, "Hz"}, {13, 0x04, "V"},
    {13, 0x08, "A"},   {14, 0x02, "HFE"}, {14, 0x04, "\xF8" "C"},
};
// In the order in which they are written.
constexpr Segment ANNUNCIATORS[] = {
    {12, 0x02, "Diff"}, {1, 0x02, "Auto"}, {1, 0x01, "RS232"}, {10, 0x01, "Diode"},
    {11, 0x01, "Ton"},  {12, 0x01, "hold"}, {13, 0x01, "Batt"},
};

bool lit(const char* frame, int iByte, unsigned char mask)
{
    return (static_cast<unsigned char>(frame[iByte - 1]) & mask) != 0;
}

template <std::size_t N>
const char* firstLit(const char* frame, const Segment (&segments)[N])
{
    for (const Segment& segment : segments) {
        if (lit(frame, segment.iByte, segment.mask))
            return segment.sText;
    }
    return "";
}

// Copies text to dest, returns the position behind it. The tables above
// bound every text to fit its member.
int append(char* dest, int i, const char* text)
{
    while (*text)
        dest[i++] = *text++;
    return i;
}

}  // namespace

int Dt9062::ziffer(unsigned char byte1, unsigned char byte2)
{
    // The 0 pattern is missing on purpose: it, a blank place and every
    // letter all read as 0.
    switch (siebenbit(byte1, byte2)) {
    case 0x28: return 1;
    case 0x5D: return 2;
    case 0x79: return 3;
    case 0x3A: return 4;
    case 0x73: return 5;
    case 0x77: return 6;
    case 0x29: return 7;
    case 0x7F: return 8;
    case 0x7B: return 9;
    default: return 0;
    }
}

void Dt9062::setValue()
{
    const unsigned char* frame = reinterpret_cast<const unsigned char*>(buffer);
    int zahl = 0;
    bool bOverload = false;
    for (int iPlace = 0; iPlace < 4; ++iPlace) {
        unsigned char byte1 = frame[1 + 2 * iPlace];
        unsigned char byte2 = frame[2 + 2 * iPlace];
        zahl = 10 * zahl + ziffer(byte1, byte2);
        bOverload = bOverload || siebenbit(byte1, byte2) == OVERLOAD_L;
    }

    if (bOverload) {
        dValue = std::numeric_limits<double>::infinity();
    } else {
        dValue = zahl;
        if (lit(buffer, 8, 0x08))
            dValue /= 10.0;
        else if (lit(buffer, 6, 0x08))
            dValue /= 100.0;
        else if (lit(buffer, 4, 0x08))
            dValue /= 1000.0;
    }
    // Negated rather than tested, so a minus in front of 0 gives -0.0.
    if (lit(buffer, 2, 0x08))
        dValue = -dValue;
}

void Dt9062::setUnit()
{
    int i = append(sUnit, 0, firstLit(buffer, PREFIXES));
    i = append(sUnit, i, firstLit(buffer, UNITS));
    sUnit[i] = '\0';
}

void Dt9062::setCurrent()
{
    sCurrent[0] = '\0';
    sCurrent[1] = 'C';
    sCurrent[2] = '\0';
    if (lit(buffer, 1, 0x04))
        sCurrent[0] = 'D';
    else if (lit(buffer, 1, 0x08))
        sCurrent[0] = 'A';
}

void Dt9062::setInfo()
{
    int i = 0;
    bool bSpace = false;
    for (const Segment& segment : ANNUNCIATORS) {
        if (!lit(buffer, segment.iByte, segment.mask))
            continue;
        if (bSpace)
            sInfo[i++] = ' ';
        i = append(sInfo, i, segment.sText);
        bSpace = true;
    }
    sInfo[i] = '\0';
}

void Dt9062::decode()
{
    setValue();
    setUnit();
    setCurrent();
    setInfo();
}
