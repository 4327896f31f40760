#ifndef TALLYVOLT_SYSTEMERROR_H
#define TALLYVOLT_SYSTEMERROR_H

#include <string>

// The system's own words for one of its error numbers (errno on Linux,
// GetLastError on Windows), as a text of the program: code page 850,
// without the closing full stop and line end, so that the caller can put
// it into a sentence of its own. "Fehler N" when the system has no words
// for it.
std::string systemErrorText(int iError);

#endif
