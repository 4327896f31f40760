#ifndef TALLYVOLT_FORMATTEDTIME_H
#define TALLYVOLT_FORMATTEDTIME_H

#include <ctime>
#include <ostream>

// A time of day or, up to one year (31,536,000 s), an elapsed time, printed
// in one of "hh:mm:ss", "h:mm:ss", "hh:mm", "h:mm", "hhmmss", "hhmm".
class FormattedTime {
public:
    static constexpr time_t MAX_ELAPSED = 31536000;

    FormattedTime();
    void setDefaultFormat();
    // Accepts the first format of the list with which pAnything begins.
    bool setFormat(const char* pAnything);
    void setActualTime();
    void setTime(time_t datetime) { tTime = datetime; }
    const char* getFormat() const { return sFormat; }
    int getFormatLength() const { return iFormatLength; }
    // The printed text.
    const char* str();
    FormattedTime& operator()(time_t time)
    {
        setTime(time);
        return *this;
    }

    friend std::ostream& operator<<(std::ostream& os, const FormattedTime& ts);

private:
    time_t tTime;
    char sFormat[12];
    char sTime[12];
    int iFormatLength;
};

std::ostream& operator<<(std::ostream& os, const FormattedTime& ts);

#endif
