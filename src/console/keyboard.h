#ifndef TALLYVOLT_KEYBOARD_H
#define TALLYVOLT_KEYBOARD_H

// The console keyboard, polled without reading, and the signals that end a
// run as a key press does.

// Prepares the console for polling (Linux: /dev/tty in non-canonical mode
// without echo, signals kept, whenever the run is in the foreground) and
// installs the handlers for SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT
// (Windows: Ctrl+C, console close, logoff and shutdown). Idempotent.
void consoleInputBegin();
// Puts the console back as consoleInputBegin found it. Idempotent; also run
// by the signal handlers' path before the process ends.
void consoleInputEnd();
// True when a key press is waiting, which it then takes out of the
// console's input; returns at once. Without a console no key ever arrives.
bool keyPressed();
// Drops the keys typed so far: only a key pressed once the run is
// announced may end it.
void consoleInputDiscard();
// True once after the process was stopped and has gone on again (Ctrl+Z
// and fg on Linux; never on Windows, where a console program is not
// stopped).
bool takeResumed();
// Waits at most iTimeoutMs, less when a key may be waiting, a signal came
// or wakeInputWait() was called. What it was is asked afterwards
// (keyPressed, stopSignal, the caller's own queue).
void waitForInput(int iTimeoutMs);
// Ends a waitForInput, or the next one when none waits. Safe from any
// thread and from a signal handler.
void wakeInputWait();
// 0, or the number of the first signal that asked the run to end.
int stopSignal();
// Ends the process with the status of signal sig, as if it had not been
// caught. Only the entry calls it.
[[noreturn]] void endBySignal(int sig);

#endif
