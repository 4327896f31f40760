#ifndef TALLYVOLT_ISOTIME_H
#define TALLYVOLT_ISOTIME_H

#include <string>

#include "milliseconds.h"

// A point in time as ISO 8601 local time with milliseconds and the zone's
// offset from UTC at that moment: "2026-12-16T15:04:05.123+01:00". Readers
// of such lines need the offset to place them, also across a change of
// daylight saving.
std::string isoLocalTime(Milliseconds wallTime);

#endif
