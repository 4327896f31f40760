#include "families.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>

#include "units.h"

namespace {

// The FS9922 sends its display as text and four status bytes of raw bits:
// a sign, four digits, a space, the decimal point's place as a digit,
// SB1..SB4, the bar graph, CR LF. There is no start marker and no checksum,
// so the rules below are all that tells a frame from noise.
enum Place {
    SIGN = 0,
    DIGITS = 1,  // four of them
    SPACE = 5,
    POINT = 6,
    SB1 = 7,
    SB2 = 8,
    SB3 = 9,
    SB4 = 10,
    BAR = 11,
    CR = 12,
    LF = 13,
};

// What the display shows in place of the digits when the range overflows.
constexpr unsigned char OVERLOAD_DIGITS[4] = {'?', '0', ':', '?'};

// SB1
constexpr unsigned char SB1_UNUSED = 0xC0;
constexpr unsigned char SB1_DC = 0x10;
constexpr unsigned char SB1_AC = 0x08;
constexpr unsigned char SB1_BPN = 0x01;  // without it the bar graph byte means nothing
// SB2
constexpr unsigned char SB2_NANO = 0x02;
constexpr unsigned char SB2_Z1 = 0x80;
// SB3
constexpr unsigned char SB3_DIODE = 0x04;
constexpr unsigned char SB3_PERCENT = 0x02;
// SB4: every bit is a unit.
constexpr unsigned char SB4_VOLT = 0x80;
constexpr unsigned char SB4_AMPERE = 0x40;
// Bar graph byte
constexpr unsigned char BAR_NEGATIVE = 0x80;
constexpr unsigned char BAR_COUNT = 0x7F;

struct Flag {
    int iPlace;
    unsigned char mask;
    const char* sText;
};

// At most one of each list is set in a valid frame.
constexpr Flag PREFIXES[] = {
    {SB2, SB2_NANO, units::NANO}, {SB3, 0x80, units::MICRO}, {SB3, 0x40, units::MILLI},
    {SB3, 0x20, units::KILO},     {SB3, 0x10, units::MEGA},
};
constexpr Flag UNITS[] = {
    {SB4, SB4_VOLT, units::VOLT}, {SB4, SB4_AMPERE, units::AMPERE}, {SB4, 0x20, units::OHM},
    {SB4, 0x10, units::HFE},      {SB4, 0x08, units::HERTZ},        {SB4, 0x04, units::FARAD},
    {SB4, 0x02, units::CELSIUS},  {SB4, 0x01, units::FAHRENHEIT},   {SB3, SB3_PERCENT, units::PERCENT},
};
// In the order in which they are written; the bar graph goes between these
// and the maker's own symbols.
constexpr Flag ANNUNCIATORS[] = {
    {SB1, 0x20, units::AUTO}, {SB1, 0x02, units::HOLD}, {SB1, 0x04, units::REL},
    {SB2, 0x20, units::MAX},  {SB2, 0x10, units::MIN},  {SB3, 0x08, units::BEEP},
    {SB3, SB3_DIODE, units::DIODE}, {SB2, 0x04, units::BATT}, {SB2, 0x08, units::APO},
};
constexpr Flag MAKER_SYMBOLS[] = {
    {SB2, SB2_Z1, units::Z1}, {SB2, 0x40, units::Z2}, {SB2, 0x01, units::Z3}, {SB3, 0x01, units::Z4},
};

template <std::size_t N>
int countSet(const unsigned char* frame, const Flag (&flags)[N])
{
    int n = 0;
    for (const Flag& flag : flags)
        n += (frame[flag.iPlace] & flag.mask) != 0 ? 1 : 0;
    return n;
}

template <std::size_t N>
const char* firstSet(const unsigned char* frame, const Flag (&flags)[N])
{
    for (const Flag& flag : flags)
        if ((frame[flag.iPlace] & flag.mask) != 0)
            return flag.sText;
    return "";
}

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool isOverload(const unsigned char* frame)
{
    return std::memcmp(frame + DIGITS, OVERLOAD_DIGITS, sizeof OVERLOAD_DIGITS) == 0;
}

// Whether byte iPlace fits the bytes before it. A rule that spans several
// bytes is checked at the last of them, so that it is decided as soon as
// the bytes are there and the finder lets go of noise early.
bool placeFits(const unsigned char* bytes, int iPlace)
{
    const unsigned char byte = bytes[iPlace];
    switch (iPlace) {
    case SIGN:
        return byte == '+' || byte == '-';
    case DIGITS:
    case DIGITS + 1:
    case DIGITS + 2:
    case DIGITS + 3:
        // The first digit place decides between a number and the overload.
        if (bytes[DIGITS] == OVERLOAD_DIGITS[0])
            return byte == OVERLOAD_DIGITS[iPlace - DIGITS];
        return isDigit(byte);
    case SPACE:
        return byte == ' ';
    case POINT:
        // The chip's datasheet says 3 for ddd.d, the meters send 4.
        return byte >= '0' && byte <= '4';
    case SB1:
        return (byte & SB1_UNUSED) == 0 && (byte & (SB1_AC | SB1_DC)) != (SB1_AC | SB1_DC);
    case SB2:
        return true;
    case SB3:
        return countSet(bytes, PREFIXES) <= 1;
    case SB4:
        // The diode symbol is not counted: the meters light it beside V.
        return countSet(bytes, UNITS) <= 1;
    case BAR:
        return true;
    case CR:
        return byte == 0x0D;
    case LF:
        return byte == 0x0A;
    default:
        return false;
    }
}

bool bytesFit(const unsigned char* bytes, int iCount)
{
    for (int i = 0; i < iCount; ++i)
        if (!placeFits(bytes, i))
            return false;
    return true;
}

void setValue(const unsigned char* frame, Reading& reading)
{
    double dValue;
    if (isOverload(frame)) {
        dValue = std::numeric_limits<double>::infinity();
        reading.shown = Reading::OVERLOAD;
    } else {
        int zahl = 0;
        for (int i = 0; i < 4; ++i)
            zahl = 10 * zahl + (frame[DIGITS + i] - '0');
        dValue = zahl;
        switch (frame[POINT]) {
        case '1': dValue /= 1000.0; break;
        case '2': dValue /= 100.0; break;
        case '3':
        case '4': dValue /= 10.0; break;
        default: break;
        }
    }
    // Negated rather than tested, so a minus in front of 0 gives -0.0.
    reading.dValue = frame[SIGN] == '-' ? -dValue : dValue;
}

// The bar graph's count with its sign: "Bar=39", "Bar=-12".
void addBar(unsigned char bar, Reading& reading)
{
    char sWord[16];
    std::snprintf(sWord, sizeof sWord, "%s%s%d", units::BAR, (bar & BAR_NEGATIVE) != 0 ? "-" : "",
                  bar & BAR_COUNT);
    units::addInfo(reading, sWord);
}

}  // namespace

bool fs9922Fits(const unsigned char* bytes, int iCount)
{
    return bytesFit(bytes, iCount);
}

bool fs9922Valid(const unsigned char* frame)
{
    return bytesFit(frame, FS9922_FRAME_SIZE);
}

void fs9922Parse(const unsigned char* frame, int iVariant, Reading& reading)
{
    setValue(frame, reading);

    // The VC-830 lights only its maker symbol Z1 in diode mode: no V and no
    // diode bit, though the display shows the forward voltage.
    const bool bZ1Diode = iVariant == FS9922_VARIANT_VC830 && (frame[SB2] & SB2_Z1) != 0;
    const bool bDiode = bZ1Diode || (frame[SB3] & SB3_DIODE) != 0;
    const char* pUnit = firstSet(frame, UNITS);
    if (bZ1Diode && *pUnit == '\0')
        pUnit = units::VOLT;
    units::setUnit(reading, firstSet(frame, PREFIXES), pUnit);

    // Only a voltage or a current is AC or DC; a diode's forward voltage is
    // neither, whatever SB1 says.
    const bool bFlows = (frame[SB4] & (SB4_VOLT | SB4_AMPERE)) != 0 && !bDiode;
    if (bFlows && (frame[SB1] & SB1_DC) != 0)
        std::strcpy(reading.sCurrent, units::DC);
    else if (bFlows && (frame[SB1] & SB1_AC) != 0)
        std::strcpy(reading.sCurrent, units::AC);

    // On the VC-830, Z1 is written as the diode symbol it stands for.
    auto lit = [&](const Flag& flag) {
        if (bZ1Diode && flag.iPlace == SB3 && flag.mask == SB3_DIODE)
            return true;
        if (bZ1Diode && flag.iPlace == SB2 && flag.mask == SB2_Z1)
            return false;
        return (frame[flag.iPlace] & flag.mask) != 0;
    };
    for (const Flag& flag : ANNUNCIATORS)
        if (lit(flag))
            units::addInfo(reading, flag.sText);
    if ((frame[SB1] & SB1_BPN) != 0)
        addBar(frame[BAR], reading);
    for (const Flag& flag : MAKER_SYMBOLS)
        if (lit(flag))
            units::addInfo(reading, flag.sText);
}
