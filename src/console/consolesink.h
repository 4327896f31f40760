#ifndef TALLYVOLT_CONSOLESINK_H
#define TALLYVOLT_CONSOLESINK_H

#include <memory>
#include <string>

enum class ConsoleStream { STDOUT, STDERR };

// Where the console's own thread puts its text. A stream may take nothing
// for as long as its reader likes (a pipe into a pager nobody scrolls, a
// terminal held by Ctrl+S), and a write waits for it as long. The end of a
// run cannot: giveUp() breaks off the wait of a write from any thread, and
// from then on every write to that stream, and to the other one when both
// are the same file, fails at once.
class ConsoleSink {
public:
    virtual ~ConsoleSink() = default;
    // sText, code page 850, whole; false when it did not all go out.
    virtual bool write(ConsoleStream stream, const std::string& sText) = 0;
    // May be called again while a writer has not noticed yet: it may have
    // been on its way into its wait when it was first broken off.
    virtual void giveUp(ConsoleStream stream) = 0;
    virtual bool givenUp(ConsoleStream stream) const = 0;
};

// Standard output and error, written by the system's own calls and
// converted as ConsoleText converts std::cout and std::cerr. No lock of a C
// or C++ stream is held while a write waits, so a thread that waits there
// holds up no other, not even the flush at the process's end. Lives as long
// as the process.
std::shared_ptr<ConsoleSink> systemConsole();

// Whether the console's thread gave up on a standard stream: the program
// writes nothing more to it, or it would wait there itself.
bool consoleGivenUp(ConsoleStream stream);

// The system's own, a new one each call: systemConsole() keeps the one.
std::shared_ptr<ConsoleSink> makeSystemConsole();

#endif
