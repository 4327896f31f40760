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

// How the meter shows an overload: the segments d, e, f, a capital L.
constexpr int OVERLOAD_L = 0x46;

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

int ziffer(int iSegments)
{
    // The 0 pattern is missing on purpose: it, a blank place and every
    // letter all read as 0.
    switch (iSegments) {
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

void setValue(const unsigned char* frame, Reading& reading)
{
    int zahl = 0;
    bool bOverload = false;
    for (int iPlace = 0; iPlace < 4; ++iPlace) {
        const int iSegments = siebenbit(frame[1 + 2 * iPlace], frame[2 + 2 * iPlace]);
        zahl = 10 * zahl + ziffer(iSegments);
        bOverload = bOverload || iSegments == OVERLOAD_L;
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

