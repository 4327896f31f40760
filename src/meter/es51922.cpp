#include "families.h"

#include <cstring>
#include <limits>

#include "units.h"

// The ES51922 sends 14 bytes at 7O1: a range code, five ASCII digits, a
// function code, a status and four option bytes, each in 0x30..0x3F, then
// CR LF. The number carries no decimal point: the range code says where it
// goes. Nothing is ever sent to the meter.

namespace {

constexpr int RANGE = 0;
constexpr int DIGITS = 1;
constexpr int DIGIT_COUNT = 5;
constexpr int FUNCTION = 6;
constexpr int STATUS = 7;
constexpr int OPTION1 = 8;
constexpr int OPTION2 = 9;
constexpr int OPTION3 = 10;
constexpr int OPTION4 = 11;
constexpr int CR = 12;

// Status.
constexpr unsigned char JUDGE = 0x08;
constexpr unsigned char SIGN = 0x04;
constexpr unsigned char BATT = 0x02;
constexpr unsigned char OL = 0x01;
// Option 1.
constexpr unsigned char MAX = 0x08;
constexpr unsigned char MIN = 0x04;
constexpr unsigned char REL = 0x02;
constexpr unsigned char RMR = 0x01;
// Option 2; its bit 0 is always clear.
constexpr unsigned char UL = 0x08;
constexpr unsigned char PMAX = 0x04;
constexpr unsigned char PMIN = 0x02;
constexpr unsigned char OPTION2_ZERO = 0x01;
// Option 3.
constexpr unsigned char DC = 0x08;
constexpr unsigned char AC = 0x04;
constexpr unsigned char AUTO = 0x02;
constexpr unsigned char VAHZ = 0x01;
// Option 4; its bit 3 is always clear.
constexpr unsigned char OPTION4_ZERO = 0x08;
constexpr unsigned char VBAR = 0x04;
constexpr unsigned char HOLD = 0x02;
constexpr unsigned char LPF = 0x01;

// Function codes.
constexpr unsigned char VOLTAGE = 0x3B;
constexpr unsigned char MICROAMPERE = 0x3D;
constexpr unsigned char MILLIAMPERE = 0x3F;
constexpr unsigned char AMPERE_22 = 0x30;
constexpr unsigned char AMPERE_MANUAL = 0x39;
constexpr unsigned char RESISTANCE = 0x33;
constexpr unsigned char CONTINUITY = 0x35;
constexpr unsigned char DIODE = 0x31;
constexpr unsigned char FREQUENCY = 0x32;
constexpr unsigned char CAPACITANCE = 0x36;
constexpr unsigned char TEMPERATURE = 0x34;
constexpr unsigned char ADP = 0x3E;

// Read at 8N1, as on a port that refuses 7O1, the parity bit lands in bit 7.
// It is not checked: a port at 7O1 has done so, and at 8N1 the fixed bits
// of every byte and the CR LF catch most of what it would.
unsigned char at(const unsigned char* frame, int i)
{
    return frame[i] & 0x7F;
}

bool bit(const unsigned char* frame, int i, unsigned char mask)
{
    return (at(frame, i) & mask) != 0;
}

// One range: the number's value in the base unit is digits x 10^e, and its
// prefix is the one the display shows for the range.
struct Scale {
    int e;
    const char* pPrefix;  // null: no such range in this mode
};

constexpr Scale NO_RANGE{0, nullptr};

// What the digits mean in one mode, by range code 0..7.
struct Mode {
    const char* pUnit;
    Scale scales[8];
};

constexpr const char* NONE = "";
using units::KILO;
using units::MEGA;
using units::MICRO;
using units::MILLI;
using units::NANO;

constexpr Mode VOLTS{units::VOLT, {{-4, NONE}, {-3, NONE}, {-2, NONE}, {-1, NONE}, {-5, MILLI},
                                   NO_RANGE, NO_RANGE, NO_RANGE}};
constexpr Mode MICROAMPS{units::AMPERE, {{-8, MICRO}, {-7, MICRO}, NO_RANGE, NO_RANGE,
                                         NO_RANGE, NO_RANGE, NO_RANGE, NO_RANGE}};
constexpr Mode MILLIAMPS{units::AMPERE, {{-6, MILLI}, {-5, MILLI}, NO_RANGE, NO_RANGE,
                                         NO_RANGE, NO_RANGE, NO_RANGE, NO_RANGE}};
// A clamp meter's chip has its pin strapped to give the µA and mA codes
// ranges of whole amperes.
constexpr Mode CLAMP_MICROAMPS{units::AMPERE, {{-2, NONE}, {-1, NONE}, NO_RANGE, NO_RANGE,
                                               NO_RANGE, NO_RANGE, NO_RANGE, NO_RANGE}};
constexpr Mode CLAMP_MILLIAMPS{units::AMPERE, {{-3, NONE}, {-2, NONE}, NO_RANGE, NO_RANGE,
                                               NO_RANGE, NO_RANGE, NO_RANGE, NO_RANGE}};
constexpr Mode AMPS_22{units::AMPERE, {{-3, NONE}, NO_RANGE, NO_RANGE, NO_RANGE, NO_RANGE,
                                       NO_RANGE, NO_RANGE, NO_RANGE}};
constexpr Mode AMPS_MANUAL{units::AMPERE, {{-4, NONE}, {-3, NONE}, {-2, NONE}, {-1, NONE},
                                           {0, NONE}, NO_RANGE, NO_RANGE, NO_RANGE}};
constexpr Mode OHMS{units::OHM, {{-2, NONE}, {-1, KILO}, {0, KILO}, {1, KILO}, {2, MEGA},
                                 {3, MEGA}, {4, MEGA}, NO_RANGE}};
constexpr Mode DIODE_VOLTS{units::VOLT, {{-4, NONE}, NO_RANGE, NO_RANGE, NO_RANGE, NO_RANGE,
                                         NO_RANGE, NO_RANGE, NO_RANGE}};
constexpr Mode HERTZ{units::HERTZ, {{-2, NONE}, {-1, NONE}, NO_RANGE, {0, KILO}, {1, KILO},
                                    {2, MEGA}, {3, MEGA}, {4, MEGA}}};
// The range byte means nothing in duty cycle and temperature: every code
// reads the same.
constexpr Mode DUTY{units::PERCENT, {{-1, NONE}, {-1, NONE}, {-1, NONE}, {-1, NONE},
                                     {-1, NONE}, {-1, NONE}, {-1, NONE}, {-1, NONE}}};
constexpr Mode FARADS{units::FARAD, {{-12, NANO}, {-11, NANO}, {-10, MICRO}, {-9, MICRO},
                                     {-8, MICRO}, {-7, MILLI}, {-6, MILLI}, {-5, MILLI}}};
constexpr Mode DEGREES_2200{units::CELSIUS, {{-1, NONE}, {-1, NONE}, {-1, NONE}, {-1, NONE},
                                             {-1, NONE}, {-1, NONE}, {-1, NONE}, {-1, NONE}}};
constexpr Mode DEGREES_220{units::CELSIUS, {{-2, NONE}, {-2, NONE}, {-2, NONE}, {-2, NONE},
                                            {-2, NONE}, {-2, NONE}, {-2, NONE}, {-2, NONE}}};
// The adapter input's unit is whatever the maker of the adapter says.
constexpr Mode ADAPTER{NONE, {{-4, NONE}, {-3, NONE}, {-2, NONE}, {-1, NONE}, {0, NONE},
                              NO_RANGE, NO_RANGE, NO_RANGE}};

// The mode of a frame, null for a function code the chip has not.
const Mode* modeOf(const unsigned char* frame)
{
    const unsigned char function = at(frame, FUNCTION);
    const bool bJudge = bit(frame, STATUS, JUDGE);
    const bool bVbar = bit(frame, OPTION4, VBAR);
    switch (function) {
    case VOLTAGE:
    case MICROAMPERE:
    case MILLIAMPERE:
    case AMPERE_22:
    case AMPERE_MANUAL:
        // The V and A inputs measure frequency too.
        if (bit(frame, OPTION3, VAHZ))
            return bJudge ? &DUTY : &HERTZ;
        switch (function) {
        case VOLTAGE: return &VOLTS;
        case MICROAMPERE: return bVbar ? &CLAMP_MICROAMPS : &MICROAMPS;
        case MILLIAMPERE: return bVbar ? &CLAMP_MILLIAMPS : &MILLIAMPS;
        case AMPERE_22: return &AMPS_22;
        default: return &AMPS_MANUAL;
        }
    case RESISTANCE:
    case CONTINUITY: return &OHMS;
    case DIODE: return &DIODE_VOLTS;
    case FREQUENCY: return bJudge ? &DUTY : &HERTZ;
    case CAPACITANCE: return &FARADS;
    case TEMPERATURE: return bVbar ? &DEGREES_220 : &DEGREES_2200;
    case ADP: return &ADAPTER;
    default: return nullptr;
    }
}

// The scale of a frame's range, null where its mode has no such range.
const Scale* scaleOf(const unsigned char* frame)
{
    const Mode* pMode = modeOf(frame);
    const int iRange = at(frame, RANGE) - 0x30;
    if (!pMode || iRange < 0 || iRange > 7 || !pMode->scales[iRange].pPrefix)
        return nullptr;
    return &pMode->scales[iRange];
}

int powerOf(const char* pPrefix)
{
    static const struct {
        const char* pPrefix;
        int iPower;
    } POWERS[] = {{NANO, -9}, {MICRO, -6}, {MILLI, -3}, {KILO, 3}, {MEGA, 6}};
    for (const auto& power : POWERS)
        if (std::strcmp(pPrefix, power.pPrefix) == 0)
            return power.iPower;
    return 0;
}

bool isDuty(const unsigned char* frame)
{
    return modeOf(frame) == &DUTY;
}

void setValue(const unsigned char* frame, const Scale& scale, Reading& reading)
{
    const bool bMinus = bit(frame, STATUS, SIGN);
    if (bit(frame, STATUS, OL)) {
        reading.shown = Reading::OVERLOAD;
        const double dInfinity = std::numeric_limits<double>::infinity();
        reading.dValue = bMinus ? -dInfinity : dInfinity;
        return;
    }
    // Only duty cycle shows "UL" in place of its number; the Hz ranges show
    // their zero with the flag set.
    if (bit(frame, OPTION2, UL) && isDuty(frame)) {
        units::setDisplay(reading, units::UNDER_RANGE);
        return;
    }
    long iCount = 0;
    for (int i = 0; i < DIGIT_COUNT; ++i)
        iCount = 10 * iCount + (at(frame, DIGITS + i) - '0');
    // Divided by an exact power of ten, so 12345 in a range of two decimals
    // gives the double nearest 123.45.
    double dDivisor = 1.0;
    for (int i = scale.e; i < powerOf(scale.pPrefix); ++i)
        dDivisor *= 10.0;
    double dValue = static_cast<double>(iCount) / dDivisor;
    // The digits are degrees Celsius whatever the display shows.
    if (at(frame, FUNCTION) == TEMPERATURE && !bit(frame, STATUS, JUDGE))
        dValue = dValue * 9.0 / 5.0 + 32.0;
    // Negated rather than tested, so a minus in front of 0 gives -0.0.
    reading.dValue = bMinus ? -dValue : dValue;
}

const char* unitOf(const unsigned char* frame)
{
    if (at(frame, FUNCTION) == TEMPERATURE && !bit(frame, STATUS, JUDGE))
        return units::FAHRENHEIT;
    return modeOf(frame)->pUnit;
}

// One annunciator: its byte, its bit and its word.
struct Flag {
    int iByte;
    unsigned char mask;
    const char* pWord;
};

// In the order in which they are written.
constexpr Flag FLAGS[] = {
    {OPTION4, HOLD, units::HOLD},       {OPTION1, REL, units::REL},
    {OPTION1, MAX, units::MAX},         {OPTION1, MIN, units::MIN},
    {OPTION1, RMR, units::RMR},         {OPTION2, PMAX, units::PEAK_MAX},
    {OPTION2, PMIN, units::PEAK_MIN},   {STATUS, BATT, units::BATT},
    {OPTION4, LPF, units::LPF},         {OPTION2, UL, units::UNDER_RANGE},
    {OPTION3, VAHZ, units::VAHZ},
};

}  // namespace

bool es51922Fits(const unsigned char* bytes, int iCount)
{
    for (int i = 0; i < iCount; ++i) {
        const unsigned char byte = at(bytes, i);
        if (i < CR) {
            if ((byte & 0xF0) != 0x30)
                return false;
        } else if (byte != (i == CR ? '\r' : '\n')) {
            return false;
        }
    }
    return true;
}

bool es51922Valid(const unsigned char* frame)
{
    if (!es51922Fits(frame, ES51922_FRAME_SIZE) || !scaleOf(frame))
        return false;
    if (bit(frame, OPTION2, OPTION2_ZERO) || bit(frame, OPTION4, OPTION4_ZERO))
        return false;
    if (bit(frame, OPTION3, AC) && bit(frame, OPTION3, DC))
        return false;
    // An overload's digits are no number, whatever they hold.
    if (bit(frame, STATUS, OL))
        return true;
    for (int i = DIGITS; i < DIGITS + DIGIT_COUNT; ++i)
        if (at(frame, i) > '9')
            return false;
    return true;
}

void es51922Parse(const unsigned char* frame, int, Reading& reading)
{
    const Scale* pScale = scaleOf(frame);
    if (!pScale)
        return;
    setValue(frame, *pScale, reading);
    units::setUnit(reading, pScale->pPrefix, unitOf(frame));
    if (bit(frame, OPTION3, DC))
        std::strcpy(reading.sCurrent, units::DC);
    else if (bit(frame, OPTION3, AC))
        std::strcpy(reading.sCurrent, units::AC);

    // From the bit alone: the A codes do not imply it, for the 22 A range and
    // the mV range are fixed.
    if (bit(frame, OPTION3, AUTO))
        units::addInfo(reading, units::AUTO);
    if (at(frame, FUNCTION) == DIODE)
        units::addInfo(reading, units::DIODE);
    else if (at(frame, FUNCTION) == CONTINUITY)
        units::addInfo(reading, units::BEEP);
    for (const Flag& flag : FLAGS)
        if (bit(frame, flag.iByte, flag.mask))
            units::addInfo(reading, flag.pWord);
}
