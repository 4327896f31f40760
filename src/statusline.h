#ifndef TALLYVOLT_STATUSLINE_H
#define TALLYVOLT_STATUSLINE_H

#include <ctime>

// The console line under the cursor: a spinner while ports are probed, and
// a return to the start of the line before the next text overwrites it.

// 8 blanks then 80 backspaces on standard output; no line end, no flush.
void carriageReturn();
// The next of | / - \ ; the first call gives '/'.
char progresschar();
// Turns the spinner one step on standard error (backspace, character) and
// returns the clock like std::time(p).
time_t time(time_t* p, bool visible);

#endif
