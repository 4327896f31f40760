#ifndef TALLYVOLT_CLOCKS_H
#define TALLYVOLT_CLOCKS_H

#include <ctime>

// Two clocks in whole seconds. The wall clock says what time it is (#t, #d,
// the log file's name) and may jump when it is set or synchronised. The
// steady clock only ever goes forward at the rate of real time, so what is
// measured on it (the interval between lines, the time-out, the elapsed
// time #e, a probe's waiting time) is right across any change of the wall
// clock.
using ClockFn = time_t (*)();

time_t systemClock();
// Seconds since some fixed moment (the machine's start, say): only
// differences mean anything.
time_t steadyClock();

#endif
