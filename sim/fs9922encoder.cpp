/*
 * Builds an FS9922 frame from a Display: readShownNumber supplies sign, digits and point as
 * characters, and the tables turn unit, current and annunciators into bits of the four status
 * bytes. The steps that depend on the finished flags, the VC830's diode symbol and the bar graph,
 * come last in encodeFs9922. Whatever the tables or the model do not have is refused with
 * std::invalid_argument, so the caller gets a whole frame or none.
 */
#include "fs9922encoder.h"

#include "shownnumber.h"

#include <algorithm>
#include <cstddef>
#include <sstream>

namespace {

// One status bit: frame byte (counted from 0), mask, name. Written out
// from the bit table here rather than shared with the program's decoder,
// so that a slip in either shows in the tests.
struct Flag {
    int iByte;
    unsigned char mask;
    const char* sName;
};

// Places in the frame counted from 0, so they index it directly.
constexpr int SB1 = 7, SB2 = 8, SB3 = 9, SB4 = 10, BAR = 11;

constexpr Flag PREFIXES[] = {
    {SB2, 0x02, "n"}, {SB3, 0x80, "my"}, {SB3, 0x40, "m"}, {SB3, 0x20, "k"}, {SB3, 0x10, "M"},
};
// Units that take a prefix.
constexpr Flag UNITS[] = {
    {SB4, 0x80, "V"}, {SB4, 0x40, "A"}, {SB4, 0x20, "Ohm"}, {SB4, 0x08, "Hz"}, {SB4, 0x04, "F"},
};
// Units that stand alone.
constexpr Flag BARE_UNITS[] = {
    {SB3, 0x02, "%"}, {SB4, 0x10, "HFE"}, {SB4, 0x02, "\xF8" "C"}, {SB4, 0x01, "\xF8" "F"},
};
constexpr Flag CURRENTS[] = {{SB1, 0x10, "DC"}, {SB1, 0x08, "AC"}};
constexpr Flag ANNUNCIATORS[] = {
    {SB1, 0x20, "Auto"}, {SB1, 0x04, "Diff"}, {SB1, 0x02, "hold"}, {SB1, 0x01, "Bar"},
    {SB2, 0x20, "Max"},  {SB2, 0x10, "Min"},  {SB2, 0x08, "APO"},  {SB2, 0x04, "Batt"},
    {SB3, 0x08, "Ton"},  {SB3, 0x04, "Diode"},
};
// Kept out of ANNUNCIATORS, so that a display cannot ask for it by name; the VC830 branch of
// encodeFs9922 sets it.
constexpr Flag Z1 = {SB2, 0x80, "Z1"};

[[noreturn]] void refuse(const std::string& what, const std::string& text)
{
    throw std::invalid_argument(what + " \"" + text + "\"");
}

template <std::size_t N>
const Flag* find(const Flag (&flags)[N], const std::string& name)
{
    for (const Flag& flag : flags) {
        if (name == flag.sName)
            return &flag;
    }
    return nullptr;
}

void set(Frame& frame, const Flag& flag)
{
    frame[static_cast<std::size_t>(flag.iByte)] |= flag.mask;
}

bool isSet(const Frame& frame, const Flag& flag)
{
    return (frame[static_cast<std::size_t>(flag.iByte)] & flag.mask) != 0;
}

void encodeUnit(Frame& frame, const std::string& unit, Fs9922Model model)
{
    if (unit.empty())
        return;
    // Units without a prefix are compared whole and first. The loop below would split degrees
    // Fahrenheit into "F" and an unknown prefix and end by refusing it.
    if (const Flag* bare = find(BARE_UNITS, unit)) {
        if (unit[0] == '\xF8' && model == Fs9922Model::DMM3)
            refuse("no temperature on a 4000-count FS9922:", unit);
        set(frame, *bare);
        return;
    }
    for (const Flag& u : UNITS) {
        const std::string name = u.sName;
        if (unit.size() < name.size() || unit.compare(unit.size() - name.size(), name.size(), name) != 0)
            continue;
        const std::string prefix = unit.substr(0, unit.size() - name.size());
        const Flag* p = find(PREFIXES, prefix);
        // No prefix has an empty name, so p is null for a bare "V" as well; only a rest that is
        // there and unknown rules this unit out.
        if (!prefix.empty() && !p)
            continue;
        if (p)
            set(frame, *p);
        set(frame, u);
        return;
    }
    refuse("not shown by an FS9922:", unit);
}

template <std::size_t N>
void encodeOne(Frame& frame, const Flag (&flags)[N], const std::string& name)
{
    const Flag* flag = find(flags, name);
    if (!flag)
        refuse("not shown by an FS9922:", name);
    set(frame, *flag);
}

// Turns the count of places right of the point into the frame's code: "12.34" has two and gives
// '2', "1.234" has three and gives '1', no point gives '0'. An overload goes the same way, its
// blanks counted as places.
char pointByte(const ShownNumber& shown, const std::string& digits)
{
    // The sheet's "3" for ddd.d is what the datasheet says; meters send "4".
    switch (shown.bPoint ? shown.iDecimals : 0) {
    case 0: return '0';
    case 1: return '4';
    case 2: return '2';
    case 3: return '1';
    default: refuse("no decimal point at that place in", digits);
    }
}

}  // namespace

Frame encodeFs9922(const Display& display, Fs9922Model model)
{
    const ShownNumber shown = readShownNumber(display.digits, 4);
    // Must start as zeros, because flags are ORed in and the bar byte is written only when "Bar"
    // is asked for.
    Frame frame{};
    frame[0] = shown.bMinus ? '-' : '+';
    // An overload leaves shown.digits empty, so a fixed text takes its place. Either way four
    // characters fill bytes 1 to 4, right up to the blank in byte 5.
    const std::string digits = shown.bOverload ? "?0:?" : shown.digits;
    std::copy(digits.begin(), digits.end(), frame.begin() + 1);
    frame[5] = ' ';
    frame[6] = static_cast<unsigned char>(pointByte(shown, display.digits));
    frame[12] = '\r';
    frame[13] = '\n';

    encodeUnit(frame, display.unit, model);
    if (!display.current.empty())
        encodeOne(frame, CURRENTS, display.current);
    std::istringstream info(display.info);
    std::string name;
    while (info >> name)
        encodeOne(frame, ANNUNCIATORS, name);

    // Dereferenced without a test: the names looked up here and below must stay in their tables.
    const Flag& diode = *find(ANNUNCIATORS, "Diode");
    // Has to follow encodeUnit and the annunciators, which would otherwise set the cleared bits
    // again.
    if (model == Fs9922Model::VC830 && isSet(frame, diode)) {
        frame[SB3] &= static_cast<unsigned char>(~diode.mask);
        frame[SB4] &= static_cast<unsigned char>(~find(UNITS, "V")->mask);
        set(frame, Z1);
    }
    if (isSet(frame, *find(ANNUNCIATORS, "Bar"))) {
        // 1234 counts light 12 segments, wherever the point stands. 6200 counts would be 62 and
        // are held at 61 on a 60-segment bar.
        const long iSegments = model == Fs9922Model::DMM3 ? 40 : 60;
        // One more than the segments says "over range".
        const long iCount = shown.bOverload ? iSegments + 1 : std::min(shown.units() / 100, iSegments + 1);
        // The count is at most 61 and leaves bit 7 free for the sign: -1234 gives 12 with 0x80,
        // that is 0x8C.
        frame[BAR] = static_cast<unsigned char>(iCount | (shown.bMinus ? 0x80 : 0));
    }
    return frame;
}
