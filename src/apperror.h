#ifndef TALLYVOLT_APPERROR_H
#define TALLYVOLT_APPERROR_H

#include <string>

// The application's two kinds of error. Both are caught only by the entry,
// which prints them and ends the run. Neither derives from std::exception,
// so no general handler on the way can swallow them.

// An index into sError.
class AppCodeError {
public:
    explicit AppCodeError(int code) : iCode(code) {}
    int code() const { return iCode; }
    const char* text() const;

private:
    int iCode;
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
