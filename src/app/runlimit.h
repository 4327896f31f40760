#ifndef TALLYVOLT_RUNLIMIT_H
#define TALLYVOLT_RUNLIMIT_H

// The arguments of the options that end a run by themselves.

// The longest time --duration takes, a hundred years: longer outlasts any
// machine, and sums of such times stay far within the bounds of Millis.
constexpr long long MAX_DURATION_HOURS = 876000;

enum class DurationRead { TAKEN, NOT_A_TIME, TOO_LONG };

// A time as --duration takes it: whole seconds ("90"), or whole seconds,
// minutes or hours with their letter ("90s", "15m", "8h"), from 1 up to
// MAX_DURATION_HOURS. NOT_A_TIME for anything else and for 0, TOO_LONG for
// a time beyond the limit; iDurationMs is set only when TAKEN.
DurationRead parseDuration(const char* pText, long long& iDurationMs);

// A number of data lines as --count takes it: a whole number from 1 on.
// False for anything else; iCount then stays as it was.
bool parseCount(const char* pText, long& iCount);

#endif
