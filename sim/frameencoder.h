#ifndef TALLYVOLT_FRAMEENCODER_H
#define TALLYVOLT_FRAMEENCODER_H

#include <array>
#include <stdexcept>
#include <string>

// What a meter shows, to be turned into the frame it sends: here the
// DT9062's 14 bytes of LCD segments; framekind.h has the other kinds.
// Shared by the meter simulator, the tests and the benchmarks.
struct Display {
    // The digit places as the meter shows them, with an optional leading
    // minus and at most one decimal point: "1.234", "-0.5", "12.34", "0L"
    // (overload), " 1.5" (blank places), "" (all blank). Fewer places than
    // the display has are right-aligned with blanks.
    std::string digits;
    // Prefix and unit as the decoder names them: "", "V", "mV", "kOhm",
    // "MOhm", "myA", "nF", "Hz", "%", "HFE", "\xF8" "C" (degrees Celsius),
    // "\xF8" "F" (Fahrenheit).
    std::string unit;
    // "DC", "AC" or "".
    std::string current;
    // Annunciators separated by blanks, any order: "Auto hold".
    std::string info;
};

using Frame = std::array<unsigned char, 14>;

// Throws std::invalid_argument for anything the display cannot show.
Frame encodeFrame(const Display& display);

// Reads a DT9062's display from the simulator's command-line syntax (see
// dt9062sim --help); false with a message in error when it is not one.
bool parseDisplay(const std::string& text, Display& display, std::string& error);

#endif
