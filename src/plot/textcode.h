#ifndef TALLYVOLT_TEXTCODE_H
#define TALLYVOLT_TEXTCODE_H

#include <string>
#include <string_view>

// A log holds the program's bytes of code page 850 ("\xF8" for the degree
// sign), unless it went through an editor that saved it as UTF-8. Text
// that is valid UTF-8 is taken as such, anything else as code page 850:
// a code page 850 text with letters beyond ASCII is almost never valid
// UTF-8.
bool isUtf8(std::string_view text);

// text in UTF-8, from UTF-8 (bUtf8) or code page 850.
std::string toUtf8(std::string_view text, bool bUtf8);

// UTF-8 text in code page 850, as the program's messages are written; a
// letter the code page lacks becomes '?'.
std::string toCp850(std::string_view utf8);

#endif
