#ifndef TALLYVOLT_CODEPAGE_H
#define TALLYVOLT_CODEPAGE_H

#include <string>

// Code page 850, in which the program keeps every text it shows or logs,
// and the wide characters in which Windows names files, reads its command
// line and words its messages (UTF-16 there; one code point per wchar_t
// elsewhere). The table is the program's own, so both systems convert
// alike.

// Each byte as its character; never fails.
std::wstring cp850ToWide(const std::string& text);

// Each character as its byte. A character that code page 850 lacks (an
// Omega, a euro sign) becomes '?', and iReplaced counts them.
std::string wideToCp850(const std::wstring& text, int& iReplaced);
std::string wideToCp850(const std::wstring& text);

#endif
