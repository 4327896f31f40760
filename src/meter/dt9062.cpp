#include "families.h"

#include <cstddef>
#include <cstring>
#include <limits>

#include "units.h"

namespace {

// The seven segments of one digit place as one code, bit 0 to bit 6 standing
// for the segments a, f, e, b, g, c, d: the first byte of the pair holds a,
// f, e in its bits 0-2, the second b, g, c, d in its bits 0-3.
int siebenbit(unsigned char byte1, unsigned char byte2)
{
    return (byte1 & 0x07) | ((byte2 & 0x0F) << 3);
}

// The DT9062 sends its display's segments: byte n (counted from 1) of its
// 14-byte frame carries n in its high nibble and four display bits in its
// low nibble. Nothing is ever sent to the meter.

// One display bit, by frame byte (counted from 1) and bit mask, and its text.
struct Segment {
    int iByte;
    unsigned char mask;
    const char* sText;
};

// In the order of precedence: the first prefix and the first unit that are
// lit make the unit text.
constexpr Segment PREFIXES[] = {
    {10, 0x02, units::KILO}, {10, 0x04, units::NANO},    {10, 0x08, units::MICRO},
    {11, 0x02, units::MEGA}, {11, 0x04, units::PERCENT}, {11, 0x08, units::MILLI},
};
constexpr Segment UNITS[] = {
    {12, 0x04, units::OHM},   {12, 0x08, units::FARAD}, {13, 0x02, units::HERTZ},
    {13, 0x04, units::VOLT},  {13, 0x08, units::AMPERE}, {14, 0x02, units::HFE},
    {14, 0x04, units::CELSIUS},
};
// In the order in which they are written.
constexpr Segment ANNUNCIATORS[] = {
    {12, 0x02, units::REL},  {1, 0x02, units::AUTO}, {1, 0x01, units::RS232},
    {10, 0x01, units::DIODE}, {11, 0x01, units::BEEP}, {12, 0x01, units::HOLD},
    {13, 0x01, units::BATT},
};

bool lit(const unsigned char* frame, int iByte, unsigned char mask)
{
    return (frame[iByte - 1] & mask) != 0;
}

template <std::size_t N>
const char* firstLit(const unsigned char* frame, const Segment (&segments)[N])
{
    for (const Segment& segment : segments) {
        if (lit(frame, segment.iByte, segment.mask))
            return segment.sText;
    }
    return "";
}

bool inPlace(unsigned char byte, int iPosition)
{
    return (byte >> 4) == iPosition;
}

// What a digit place shows, by its segment code. A code not here shows
// as '?': the display then is no number either.
struct Glyph {
    int iSegments;
    char cShown;
};
constexpr Glyph GLYPHS[] = {
    {0x00, ' '}, {0x6F, '0'}, {0x28, '1'}, {0x5D, '2'}, {0x79, '3'}, {0x3A, '4'},
    {0x73, '5'}, {0x77, '6'}, {0x29, '7'}, {0x7F, '8'}, {0x7B, '9'},
    {0x3F, 'A'}, {0x76, 'b'}, {0x47, 'C'}, {0x54, 'c'}, {0x7C, 'd'}, {0x57, 'E'},
    {0x17, 'F'}, {0x3E, 'H'}, {0x36, 'h'}, {0x46, 'L'}, {0x34, 'n'}, {0x74, 'o'},
    {0x1F, 'P'}, {0x14, 'r'}, {0x56, 't'}, {0x6E, 'U'}, {0x64, 'u'}, {0x7A, 'y'},
    {0x10, '-'},
};

char shownIn(int iSegments)
{
    for (const Glyph& glyph : GLYPHS)
        if (glyph.iSegments == iSegments)
            return glyph.cShown;
    return '?';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The places as the display shows them, with the minus in front and the
// points where they stand, without the blanks around: "-oPEn", "Err".
void setText(const unsigned char* frame, const char (&places)[4], Reading& reading)
{
    char sText[sizeof reading.sDisplay] = {};
    int n = 0;
    for (int iPlace = 0; iPlace < 4; ++iPlace) {
        // The points left of places 2, 3 and 4 sit in bytes 4, 6 and 8.
        if (iPlace > 0 && lit(frame, 2 + 2 * iPlace, 0x08))
            sText[n++] = '.';
        sText[n++] = places[iPlace];
    }
    int iFirst = 0;
    while (sText[iFirst] == ' ')
        ++iFirst;
    while (n > iFirst && sText[n - 1] == ' ')
        sText[--n] = '\0';
    char sShown[sizeof reading.sDisplay] = {};
    std::strcpy(sShown, lit(frame, 2, 0x08) ? "-" : "");
    std::strcat(sShown, sText + iFirst);
    units::setDisplay(reading, sShown);
}

// A blank place counts as 0 beside digits (the display's leading blanks),
// an L among digits is the meter's overload ("0L"), and any other letter,
// a dash or an unknown pattern makes the display a text.
void setValue(const unsigned char* frame, Reading& reading)
{
    char places[4];
    int zahl = 0;
    bool bOverload = false;
    bool bText = false;
    for (int iPlace = 0; iPlace < 4; ++iPlace) {
        const char c = shownIn(siebenbit(frame[1 + 2 * iPlace], frame[2 + 2 * iPlace]));
        places[iPlace] = c;
        zahl = 10 * zahl + (isDigit(c) ? c - '0' : 0);
        bOverload = bOverload || c == 'L';
        bText = bText || !(isDigit(c) || c == ' ' || c == 'L');
    }
    if (bText) {
        setText(frame, places, reading);
        return;
    }

    double dValue = zahl;
    if (bOverload) {
        dValue = std::numeric_limits<double>::infinity();
        reading.shown = Reading::OVERLOAD;
    } else if (lit(frame, 8, 0x08)) {
        dValue /= 10.0;
    } else if (lit(frame, 6, 0x08)) {
        dValue /= 100.0;
    } else if (lit(frame, 4, 0x08)) {
        dValue /= 1000.0;
    }
    // Negated rather than tested, so a minus in front of 0 gives -0.0.
    reading.dValue = lit(frame, 2, 0x08) ? -dValue : dValue;
}

}  // namespace

bool dt9062Fits(const unsigned char* bytes, int iCount)
{
    for (int i = 0; i < iCount; ++i)
        if (!inPlace(bytes[i], i + 1))
            return false;
    return true;
}

bool dt9062Valid(const unsigned char* frame)
{
    return dt9062Fits(frame, DT9062_FRAME_SIZE);
}

void dt9062Parse(const unsigned char* frame, int, Reading& reading)
{
    setValue(frame, reading);
    units::setUnit(reading, firstLit(frame, PREFIXES), firstLit(frame, UNITS));
    if (lit(frame, 1, 0x04))
        std::strcpy(reading.sCurrent, units::DC);
    else if (lit(frame, 1, 0x08))
        std::strcpy(reading.sCurrent, units::AC);
    for (const Segment& segment : ANNUNCIATORS)
        if (lit(frame, segment.iByte, segment.mask))
            units::addInfo(reading, segment.sText);
}

