#ifndef TALLYVOLT_KEYWAIT_H
#define TALLYVOLT_KEYWAIT_H

#include <string>

// Whether the end of a run waits for a key before the console window can
// close. Only a start by a double click needs it: Explorer gave the program
// a console of its own, which takes the last lines (an error too) with it.
// A program that started this one (a command interpreter, the Task
// Scheduler, a script) reads the outcome itself, and a run that ends by
// itself (bEndsByItself: --duration, --count, --quiet) is one nobody sits
// before: a wait would hold it for ever.
// sParentName: the executable that started the program, with or without a
// folder, in any case; empty when it is gone.
bool keyWaitAtEnd(bool bAloneInConsole, const std::string& sParentName, bool bEndsByItself);

#endif
