#ifndef TALLYVOLT_FORMATTEDTIME_H
#define TALLYVOLT_FORMATTEDTIME_H

#include <ctime>
#include <ostream>

#include "milliseconds.h"

// A time of day or, up to one year (31,536,000 s), an elapsed time, printed
// in one of "hh:mm:ss", "h:mm:ss", "hh:mm", "h:mm", "hhmmss", "hhmm", or
// "hh:mm:ss" and "h:mm:ss" followed by tenths (".s"), hundredths (".ss")
// or milliseconds (".sss"). A time given in seconds has no fraction.
class FormattedTime {
public:
    static constexpr time_t MAX_ELAPSED = 31536000;

    FormattedTime();
    void setDefaultFormat();
    // Accepts the first format of the list with which pAnything begins.
    bool setFormat(const char* pAnything);
    void setActualTime();
    void setTime(time_t datetime)
    {
        tTime = datetime;
        iMillis = 0;
    }
    void setTime(Milliseconds datetime);
    const char* getFormat() const { return sFormat; }
    int getFormatLength() const { return iFormatLength; }
    // The printed text.
    const char* str();
    FormattedTime& operator()(time_t time)
    {
        setTime(time);
        return *this;
    }
    FormattedTime& operator()(Milliseconds time)
    {
        setTime(time);
        return *this;
    }

    friend std::ostream& operator<<(std::ostream& os, const FormattedTime& ts);

private:
    time_t tTime;
    // The milliseconds beyond tTime, with its sign (-999 to 999), so that
    // an elapsed time just below zero keeps its minus.
    int iMillis = 0;
    char sFormat[16];
    char sTime[16];
    int iFormatLength;
};

std::ostream& operator<<(std::ostream& os, const FormattedTime& ts);

#endif
