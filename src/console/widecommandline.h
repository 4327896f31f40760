#ifndef TALLYVOLT_WIDECOMMANDLINE_H
#define TALLYVOLT_WIDECOMMANDLINE_H

#include <string>
#include <vector>

// A Windows command line, as the system hands it over whole, split into its
// words by the C runtime's rules: blanks and tabs separate words outside
// double quotes; 2n backslashes before a quote give n and the quote opens
// or closes, 2n+1 give n and a literal quote; other backslashes are kept;
// "" inside quotes is a literal quote. The program's name, the first word,
// ends at its closing quote or first blank and knows no backslash rules.
std::vector<std::wstring> splitCommandLine(const std::wstring& sLine);

#endif
