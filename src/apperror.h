#ifndef TALLYVOLT_APPERROR_H
#define TALLYVOLT_APPERROR_H

#include <string>

// The application's two kinds of error. Both are caught only by the entry,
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

enum AppErrorCode {
    ERR_NONE = 0,
    ERR_LOGFILE_OPEN = 1,
    ERR_LOGFILE_WRITE = 2,
    ERR_NO_PORTS = 3,
    ERR_FORMAT = 4,
    ERR_TIMEOUT = 5,
    ERR_WRONG_PORT = 6,
    ERR_COM_OPEN = 7,
    ERR_COM_INIT = 8,
    ERR_NO_METER = 9,
};

extern const char* const sError[10];

#endif
