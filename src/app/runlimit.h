#ifndef TALLYVOLT_RUNLIMIT_H
#define TALLYVOLT_RUNLIMIT_H

// The arguments of the options that end a run by themselves.

// A time as --duration takes it: whole seconds ("90"), or whole seconds,
// minutes or hours with their letter ("90s", "15m", "8h"). False for
// anything else, for 0, and for a time beyond what milliseconds in a long
// long hold; iDurationMs then stays as it was.
bool parseDuration(const char* pText, long long& iDurationMs);

// A number of data lines as --count takes it: a whole number from 1 on.
// False for anything else; iCount then stays as it was.
bool parseCount(const char* pText, long& iCount);

#endif
