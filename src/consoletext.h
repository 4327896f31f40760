#ifndef TALLYVOLT_CONSOLETEXT_H
#define TALLYVOLT_CONSOLETEXT_H

#include <string>

// The program's texts are bytes of code page 850, and the log file gets
// exactly those bytes. A console need not show that code page, so while a
// ConsoleText lives, what goes through std::cout and std::cerr to a console
// is converted: on Linux to UTF-8 when the locale asks for it, on Windows
// to UTF-16 for the console's own wide output. Redirected output, and a
// Linux terminal of another character set, get the bytes unchanged.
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

// Code page 850 text as UTF-8.
std::string cp850ToUtf8(const std::string& text);

#endif
