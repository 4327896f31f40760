#ifndef TALLYVOLT_APPERROR_H
#define TALLYVOLT_APPERROR_H

#include <string>

// The application's two kinds of error, and the stop of a start-up. Both are caught only by the entry,
// which prints them and ends the run. Neither derives from std::exception,
// so no general handler on the way can swallow them.

// An index into sError. The text printed is that entry, or a text built
// around it by the raiser that says more (which ports could not be opened,
// why a file could not be).
class AppCodeError {
public:
    explicit AppCodeError(int code) : iCode(code) {}
    AppCodeError(int code, std::string text) : iCode(code), sText(std::move(text)) {}
    int code() const { return iCode; }
    const char* text() const;

private:
    int iCode;
    std::string sText;
};

// A ready text.
class AppTextError {
public:
    explicit AppTextError(std::string text) : sText(std::move(text)) {}
    const char* text() const { return sText.c_str(); }

private:
    std::string sText;
};

// A stop signal (Ctrl+C) came during the start-up: nothing to report; the
// entry ends the process with the signal's own status.
class AppStopped {};

// The codes that are raised: indexes into sError.
enum AppErrorCode {
    ERR_LOGFILE_OPEN = 1,
    ERR_LOGFILE_WRITE = 2,
    ERR_NO_PORTS = 3,
    ERR_TIMEOUT = 5,
    ERR_NO_METER = 9,
};

// The error texts by code. Entries 0, 4, 6, 7 and 8 belong to the table of
// texts the program has always carried but are never raised: a port that
// cannot be set up counts as one without a meter, and a bad template says
// what is wrong in its own words. Console texts are bytes of code page
// 850: \x84 is a-umlaut.
inline constexpr const char* sError[] = {
    "no error",
    "Fehler beim Oeffnen der Log-Datei",
    "Fehler beim Schreiben in Log-Datei",
    "Keine COM-Ports gefunden!",
    "Unzul\x84ssiges Format",
    "Timeout; Keine Messdaten empfangen.",
    "Falscher COM-Port.",
    "COM-Open fehlgeschlagen.",
    "COM-Init fehlgeschlagen.",
    "Kein Multimeter DT-9062 gefunden.",
};

#endif
