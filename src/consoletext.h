#ifndef TALLYVOLT_CONSOLETEXT_H
#define TALLYVOLT_CONSOLETEXT_H

#include <string>

// The program's texts are bytes of code page 850, and the log file gets
// exactly those bytes. On Linux with a UTF-8 locale the console would show
// them as garbage, so while a ConsoleText lives, what goes through std::cout
// and std::cerr is converted to UTF-8. Elsewhere bytes go out unchanged.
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
