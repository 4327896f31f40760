#ifndef TALLYVOLT_INTERVALL_H
#define TALLYVOLT_INTERVALL_H

#include <string>

// The longest interval, in seconds: its milliseconds still fit an int.
constexpr int MAX_INTERVALL = 2147483;

// The argument of -i read as atoi reads it (leading blanks and a sign,
// then digits up to the first other character, none giving 0), but kept
// within 0..MAX_INTERVALL: a negative number gives 0, which means the same.
// When the word was not read whole (trailing blanks aside), was negative
// or its number had to be cut, sNote gets one line for the error stream
// that says which interval the run takes; otherwise it is left empty.
int readIntervall(const char* pWord, std::string& sNote);

#endif
