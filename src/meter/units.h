#ifndef TALLYVOLT_UNITS_H
#define TALLYVOLT_UNITS_H

#include "reading.h"

// The words every protocol writes into a Reading, so that a meter's
// columns read the same whatever chip it has.
namespace units {

constexpr const char* NANO = "n";
constexpr const char* MICRO = "my";
constexpr const char* MILLI = "m";
constexpr const char* KILO = "k";
constexpr const char* MEGA = "M";

constexpr const char* VOLT = "V";
constexpr const char* AMPERE = "A";
constexpr const char* OHM = "Ohm";
constexpr const char* FARAD = "F";
constexpr const char* HERTZ = "Hz";
constexpr const char* PERCENT = "%";
constexpr const char* HFE = "HFE";
constexpr const char* CELSIUS = "\xF8" "C";
constexpr const char* FAHRENHEIT = "\xF8" "F";

constexpr const char* DC = "DC";
constexpr const char* AC = "AC";

// Annunciators.
constexpr const char* AUTO = "Auto";
constexpr const char* HOLD = "hold";
constexpr const char* REL = "Diff";
constexpr const char* MAX = "Max";
constexpr const char* MIN = "Min";
constexpr const char* BEEP = "Ton";
constexpr const char* DIODE = "Diode";
constexpr const char* BATT = "Batt";
constexpr const char* APO = "APO";
constexpr const char* RS232 = "RS232";
// Symbols whose meaning each meter maker sets.
constexpr const char* Z1 = "Z1";
constexpr const char* Z2 = "Z2";
constexpr const char* Z3 = "Z3";
constexpr const char* Z4 = "Z4";
// Begins the word of a bar graph, its count and sign behind: "Bar=-12".
constexpr const char* BAR = "Bar=";

// Annunciators of the ES51922 family.
constexpr const char* RMR = "RMR";  // MAX/MIN mode showing the present value
constexpr const char* PEAK_MAX = "PMax";
constexpr const char* PEAK_MIN = "PMin";
constexpr const char* LPF = "LPF";
constexpr const char* UNDER_RANGE = "UL";
constexpr const char* VAHZ = "VAHZ";  // frequency of the V or A input

// The display shows pText in place of a number: a TEXT reading, cut to fit.
void setDisplay(Reading& reading, const char* pText);
// Sets the unit to prefix and unit ("" for none), cut to fit.
void setUnit(Reading& reading, const char* pPrefix, const char* pUnit);
// Adds one annunciator word behind those already there, if it fits.
void addInfo(Reading& reading, const char* pWord);
// 1e-9 for "n" ... 1e6 for "M": the factor of the unit's first letters;
// 1 for a unit without a prefix.
double prefixFactor(const char* pUnit);

}  // namespace units

#endif
