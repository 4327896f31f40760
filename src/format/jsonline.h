#ifndef TALLYVOLT_JSONLINE_H
#define TALLYVOLT_JSONLINE_H

#include <string>

#include "meter.h"
#include "milliseconds.h"

// One data line for programs: a JSON object on one line, in UTF-8, without
// a line end:
//   {"n":1,"time":"2026-12-16T15:04:05.123+01:00","elapsed":0.123,
//    "meters":[{"port":"COM3","value":1.234,"unit":"V","current":"DC",
//               "info":["Auto"],"kind":"DT-9062"}]}
// n is the line's running number, time the wall time of the line, elapsed
// the seconds since the start; then each meter of [first, end) in order.
// An overload has "value":null and "overload":"+" or "-", a display
// without a number ("oPEn", "UL") "value":null and "display" its text. A
// meter whose silence has been told has "value":null and "stale":true,
// with its unit, current and info empty. kind names the meter as #m does.
// Units and annunciators are the meter's texts in UTF-8, but for micro,
// which is "µ" ("µA"); "°C" and "Ohm" stay as they are. current is "" for
// a reading without AC or DC.
std::string jsonLine(long iNumber, Milliseconds wallTime, Milliseconds elapsed, MeterIter first,
                     MeterIter end);

// One meter's reading as an object of its own, the time of the line it was
// in first: {"time":"...","port":"COM3","value":1.234,...,"kind":"..."},
// its fields as in jsonLine. sTime is that time as isoLocalTime gives it,
// so that the meters of one line share one conversion.
std::string jsonReading(const std::string& sTime, const Meter& meter);

// The same JSON with every character beyond ASCII written as a \u escape:
// what it means stays, and the bytes pass any console's or pipe's code page
// unchanged, so every reader gets the same line.
std::string asciiJson(const std::string& sUtf8);

// A text of code page 850 as a JSON string in UTF-8, quotes included, with
// what JSON does not take as it stands (quote, backslash, control
// characters) escaped.
std::string jsonString(const char* pText);

// Pieces of other JSON the program writes, as the lines write them: a
// number (finite), milliseconds as seconds with three decimals, a
// reading's unit as a JSON string.
std::string jsonNumber(double dValue);
std::string jsonSeconds(long long iMs);
std::string jsonUnit(const char* pUnit);

#endif
