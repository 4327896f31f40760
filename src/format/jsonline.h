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
// without a number "value":null and "display" its letters. kind names the
// meter as #m does. Units and
// annunciators are the meter's texts, turned from code page 850 into
// UTF-8 ("°C"); current is "" for a reading without AC or DC.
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

#endif
