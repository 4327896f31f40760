#ifndef TALLYVOLT_VALUETEXT_H
#define TALLYVOLT_VALUETEXT_H

#include <string_view>

// One field of a data line, read as a measured value: "1.234", "  1,5",
// "-inf" (an overload), "21.5 °C" (a value with its unit), or no value
// (blanks, dashes, a display of letters such as "oPEn" or "-Err").
struct FieldValue {
    enum Kind { EMPTY, NUMBER, TEXT } kind = EMPTY;
    double dValue = 0.0;
    std::string_view unit;  // the word behind the number, when there is one
    bool bComma = false;    // written with a decimal comma
};

FieldValue parseValue(std::string_view field);

// A time as the time formats write it: "hh:mm:ss", "h:mm:ss" (each also
// with ".s", ".ss" or ".sss" behind), "hh:mm",
// "h:mm" (hours of an elapsed time may pass 24 and have more digits),
// and, only when bDigits, "hhmmss" and "hhmm". Seconds, or -1.
double parseTime(std::string_view field, bool bDigits);

// The factor that turns a value in unit sFrom into one in sTo when they
// differ only by a decimal prefix (mV and V, kOhm and MOhm, myA and mA);
// 0 when they measure different things.
double unitFactor(std::string_view sFrom, std::string_view sTo);

std::string_view trimmed(std::string_view text);

#endif
