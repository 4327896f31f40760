#ifndef TALLYVOLT_CLOCKS_H
#define TALLYVOLT_CLOCKS_H

// Two clocks in milliseconds. The wall clock says what time it is (#t, #d,
// the log file's name) and may jump when it is set or synchronised. The
// steady clock only ever goes forward at the rate of real time, so what is
// measured on it (the grid of the lines, the time-out, the elapsed time #e,
// a probe's waiting time, when a frame arrived) is right across any change
// of the wall clock.
using Millis = long long;
using ClockFn = Millis (*)();

// Since the epoch.
Millis systemClock();
// Since some fixed moment (the machine's start, say): only differences mean
// anything.
Millis steadyClock();

#endif
