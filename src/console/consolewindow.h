#ifndef TALLYVOLT_CONSOLEWINDOW_H
#define TALLYVOLT_CONSOLEWINDOW_H

#include <iostream>

// The console as the user sits before it: a key awaited, and a window that
// closes with the program.

// Shows "Drücken Sie eine beliebige Taste . . ." on out (standard output
// unless that is kept for data) and waits for one key, which it takes, as the Windows command interpreter's
// pause does. Without a console of its own to press it on (none at all, a
// job in the background) there is nobody to press it: no prompt, no wait.
// A stop signal (Ctrl+C) ends the wait too.
void pauseForKey(std::ostream& out = std::cout);

// While it lives, nothing. When it goes, a console window that the program
// was started in by a double click waits for a key first, so that its last
// lines, an error too, can be read before the window closes (keyWaitAtEnd
// says when). Not after a stop signal, not for a run that ends by itself,
// and never on Linux, where the terminal outlives its programs.
class ConsoleWindow {
public:
    ConsoleWindow();
    ~ConsoleWindow();
    ConsoleWindow(const ConsoleWindow&) = delete;
    ConsoleWindow& operator=(const ConsoleWindow&) = delete;

    // The run ends by itself (--duration, --count) or is meant for no
    // reader (--quiet): nobody is there to press a key.
    void endsByItself() { bOwnWindow = false; }

private:
    // Only Windows has such a window.
    [[maybe_unused]] bool bOwnWindow = false;
};

#endif
