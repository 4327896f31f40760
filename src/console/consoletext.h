#ifndef TALLYVOLT_CONSOLETEXT_H
#define TALLYVOLT_CONSOLETEXT_H

#include <string>

// The program's texts are bytes of code page 850, and the log file gets
// exactly those bytes. A console need not show that code page, so while a
// ConsoleText lives, what goes through std::cout and std::cerr is
// converted. On Linux the locale says how text is to be encoded, so with a
// UTF-8 locale the streams get UTF-8, redirected or not; with another
// locale the bytes go out unchanged. On Windows a console gets UTF-16
// through its own wide output, and redirected output keeps the bytes.
class ConsoleText {
public:
    ConsoleText();
    ~ConsoleText();
    ConsoleText(const ConsoleText&) = delete;
    ConsoleText& operator=(const ConsoleText&) = delete;
    bool converting() const { return bConverting; }

private:
    bool bConverting = false;
};

// Whether standard output, or standard error, is a console (a terminal on
// Linux) rather than a file or a pipe: only a console makes anything of a
// backspace or of a line drawn over.
bool outputIsConsole();
bool errorIsConsole();

// Code page 850 text as UTF-8. Safe from any thread, also while the
// process ends.
std::string cp850ToUtf8(const std::string& text);

// Whether a ConsoleText converts the standard streams now: on Linux, text
// written to their descriptors by the system's own calls must then be
// converted to UTF-8 too. Safe from any thread.
bool consoleTextConverted();

#endif
