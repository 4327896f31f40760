#ifndef TALLYVOLT_FORMATTEDDATE_H
#define TALLYVOLT_FORMATTEDDATE_H

#include <ctime>
#include <ostream>

#include "milliseconds.h"

// A local calendar date printed in one of "dd.mm.yyyy", "dd.mm.yy",
// "d.m.yyyy", "d.m.yy", "yyyy/mm/dd", "yyyy-mm-dd", "yy/mm/dd", "yyyymmdd",
// "yymmdd".
class FormattedDate {
public:
    FormattedDate();
    void setDefaultFormat();
    // Accepts the first format of the list with which pAnything begins.
    bool setFormat(const char* pAnything);
    void setActualDate();
    void setDate(time_t datetime) { tDate = datetime; }
    void setDate(Milliseconds datetime);
    const char* getFormat() const { return sFormat; }
    int getFormatLength() const { return iFormatLength; }
    // The printed text.
    const char* str();
    FormattedDate& operator()(time_t time)
    {
        setDate(time);
        return *this;
    }
    FormattedDate& operator()(Milliseconds time)
    {
        setDate(time);
        return *this;
    }

    friend std::ostream& operator<<(std::ostream& os, const FormattedDate& ds);

private:
    time_t tDate;
    char sFormat[12];
    char sDate[12];
    int iFormatLength;
};

std::ostream& operator<<(std::ostream& os, const FormattedDate& ds);

#endif
