#include "es51922encoder.h"

#include "shownnumber.h"

#include <cmath>
#include <cstddef>
#include <sstream>

namespace {

constexpr int RANGE = 0, FUNCTION = 6, STATUS = 7, OPTION1 = 8, OPTION2 = 9, OPTION3 = 10,
              OPTION4 = 11;

// One display of the chip: the unit it shows, function and range code,
// and the places after its point. Written out from the range tables here
// rather than shared with the program's decoder, so that a slip in either
// shows in the tests. Where two rows show the same, the first is taken:
// the UT61E's own 22 A input before the clamp ranges.
struct Range {
    const char* sUnit;
    unsigned char function;
    unsigned char range;
    int iDecimals;
    const char* sMode;  // the annunciator that picks this function, or ""
};

constexpr Range RANGES[] = {
    {"V", 0x3B, 0x30, 4, ""},    {"V", 0x3B, 0x31, 3, ""},    {"V", 0x3B, 0x32, 2, ""},
    {"V", 0x3B, 0x33, 1, ""},    {"mV", 0x3B, 0x34, 2, ""},
    {"myA", 0x3D, 0x30, 2, ""},  {"myA", 0x3D, 0x31, 1, ""},
    {"mA", 0x3F, 0x30, 3, ""},   {"mA", 0x3F, 0x31, 2, ""},
    {"A", 0x30, 0x30, 3, ""},
    {"A", 0x39, 0x30, 4, ""},    {"A", 0x39, 0x32, 2, ""},    {"A", 0x39, 0x33, 1, ""},
    {"A", 0x39, 0x34, 0, ""},
    {"Ohm", 0x33, 0x30, 2, ""},  {"kOhm", 0x33, 0x31, 4, ""}, {"kOhm", 0x33, 0x32, 3, ""},
    {"kOhm", 0x33, 0x33, 2, ""}, {"MOhm", 0x33, 0x34, 4, ""}, {"MOhm", 0x33, 0x35, 3, ""},
    {"MOhm", 0x33, 0x36, 2, ""},
    {"Ohm", 0x35, 0x30, 2, "Ton"},
    {"V", 0x31, 0x30, 4, "Diode"},
    {"Hz", 0x32, 0x30, 2, ""},   {"Hz", 0x32, 0x31, 1, ""},   {"kHz", 0x32, 0x33, 3, ""},
    {"kHz", 0x32, 0x34, 2, ""},  {"MHz", 0x32, 0x35, 4, ""},  {"MHz", 0x32, 0x36, 3, ""},
    {"MHz", 0x32, 0x37, 2, ""},
    {"%", 0x32, 0x30, 1, ""},
    {"nF", 0x36, 0x30, 3, ""},   {"nF", 0x36, 0x31, 2, ""},   {"myF", 0x36, 0x32, 4, ""},
    {"myF", 0x36, 0x33, 3, ""},  {"myF", 0x36, 0x34, 2, ""},  {"mF", 0x36, 0x35, 4, ""},
    {"mF", 0x36, 0x36, 3, ""},   {"mF", 0x36, 0x37, 2, ""},
    {"\xF8" "C", 0x34, 0x30, 1, ""}, {"\xF8" "F", 0x34, 0x30, 1, ""},
    // The adapter input: a number without unit.
    {"", 0x3E, 0x30, 4, ""},     {"", 0x3E, 0x31, 3, ""},     {"", 0x3E, 0x32, 2, ""},
    {"", 0x3E, 0x33, 1, ""},     {"", 0x3E, 0x34, 0, ""},
};

struct Flag {
    int iByte;
    unsigned char mask;
    const char* sName;
};

constexpr Flag CURRENTS[] = {{OPTION3, 0x08, "DC"}, {OPTION3, 0x04, "AC"}};
constexpr Flag ANNUNCIATORS[] = {
    {OPTION3, 0x02, "Auto"}, {OPTION4, 0x02, "hold"}, {OPTION1, 0x02, "Diff"},
    {OPTION1, 0x08, "Max"},  {OPTION1, 0x04, "Min"},  {STATUS, 0x02, "Batt"},
    {OPTION2, 0x08, "UL"},
};
// They pick a function; the chip has no bit for them.
constexpr const char* MODES[] = {"Ton", "Diode"};

constexpr unsigned char JUDGE = 0x08, SIGN = 0x04, OL = 0x01;
// What the digits hold at an overload: the count above which the chip
// shows OL.
constexpr const char* OVERLOAD_DIGITS = "22580";

[[noreturn]] void refuse(const std::string& what, const std::string& text)
{
    throw std::invalid_argument(what + " \"" + text + "\"");
}

bool isMode(const std::string& name)
{
    for (const char* mode : MODES) {
        if (name == mode)
            return true;
    }
    return false;
}

template <std::size_t N>
void encodeOne(Frame& frame, const Flag (&flags)[N], const std::string& name)
{
    for (const Flag& flag : flags) {
        if (name == flag.sName) {
            frame[static_cast<std::size_t>(flag.iByte)] |= flag.mask;
            return;
        }
    }
    refuse("not shown by an ES51922:", name);
}

const Range& rangeOf(const Display& display, const ShownNumber& shown, const std::string& mode)
{
    const Range* found = nullptr;
    for (const Range& r : RANGES) {
        if (display.unit != r.sUnit || mode != r.sMode)
            continue;
        if (shown.bOverload && !shown.bPoint) {
            if (!found || r.iDecimals < found->iDecimals)
                found = &r;
        } else if (r.iDecimals == shown.iDecimals) {
            return r;
        }
    }
    if (!found) {
        throw std::invalid_argument("no ES51922 range shows \"" + display.digits + "\" in \""
                                    + display.unit + "\"" + (mode.empty() ? "" : " with " + mode));
    }
    return *found;
}

// The chip counts temperature in °C and the meter shows °F from it: the
// tenth of °C nearest to the °F shown.
std::string celsiusDigits(const ShownNumber& fahrenheit, bool& bMinus)
{
    double dF = static_cast<double>(fahrenheit.units()) / 10.0 * (fahrenheit.bMinus ? -1 : 1);
    long iTenths = std::lround((dF - 32.0) * 50.0 / 9.0);
    bMinus = iTenths < 0;
    std::string digits = std::to_string(std::labs(iTenths));
    if (digits.size() > 5)
        refuse("beyond the five places of an ES51922:", std::to_string(dF) + " \xF8" "F");
    return std::string(5 - digits.size(), '0') + digits;
}

}  // namespace

Frame encodeEs51922(const Display& display)
{
    const ShownNumber shown = readShownNumber(display.digits, 5);
    std::string mode;
    std::istringstream info(display.info);
    std::string name;
    while (info >> name) {
        if (!isMode(name))
            continue;
        if (!mode.empty())
            refuse("one function only, not", display.info);
        mode = name;
    }
    const Range& range = rangeOf(display, shown, mode);

    Frame frame;
    frame.fill(0x30);
    frame[12] = '\r';
    frame[13] = '\n';
    frame[RANGE] = range.range;
    frame[FUNCTION] = range.function;

    bool bMinus = shown.bMinus;
    std::string digits = shown.digits;
    if (shown.bOverload) {
        digits = OVERLOAD_DIGITS;
        frame[STATUS] |= OL;
    } else if (display.unit == "\xF8" "F") {
        digits = celsiusDigits(shown, bMinus);
    }
    for (std::size_t i = 0; i < 5; ++i)
        frame[1 + i] = static_cast<unsigned char>(digits[i]);
    if (bMinus)
        frame[STATUS] |= SIGN;
    // JUDGE says duty rather than frequency, and °C rather than °F.
    if (display.unit == "%" || display.unit == "\xF8" "C")
        frame[STATUS] |= JUDGE;

    if (!display.current.empty())
        encodeOne(frame, CURRENTS, display.current);
    info = std::istringstream(display.info);
    while (info >> name) {
        if (!isMode(name))
            encodeOne(frame, ANNUNCIATORS, name);
    }
    return frame;
}
