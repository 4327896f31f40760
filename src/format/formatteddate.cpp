#include "formatteddate.h"

#include "timetext.h"

namespace {

// Longer formats come before the shorter ones they begin with, so that the
// longest one that fits wins.
const char* const DATE_FORMATS[] = {
    "dd.mm.yyyy", "dd.mm.yy", "d.m.yyyy", "d.m.yy", "yyyy/mm/dd", "yyyy-mm-dd", "yy/mm/dd", "yyyymmdd", "yymmdd",
};

// Writes a field that may be negative (years before year 0 of times far
// outside any clock), the sign in front of the zeros.
void putSigned(timetext::FieldText& text, long long iValue, int iWidth)
{
    unsigned long long nMagnitude = static_cast<unsigned long long>(iValue);
    if (iValue < 0) {
        text.put('-');
        nMagnitude = 0 - nMagnitude;
    }
    text.putNumber(nMagnitude, iWidth);
}

timetext::FieldText dateText(time_t t, const char* pFormat)
{
    std::tm tmLocal = timetext::localFields(t);
    long long iYear = tmLocal.tm_year + 1900LL;

    timetext::FieldText text;
    for (const char* p = pFormat; *p != '\0';) {
        if (*p == '.' || *p == '/' || *p == '-') {
            text.put(*p++);
            continue;
        }
        int iRun = timetext::runLength(p);
        switch (*p) {
        case 'd': putSigned(text, tmLocal.tm_mday, iRun); break;
        case 'm': putSigned(text, tmLocal.tm_mon + 1, iRun); break;
        case 'y': putSigned(text, iRun == 2 ? (iYear % 100 + 100) % 100 : iYear, iRun); break;
        default: break;
        }
        p += iRun;
    }
    return text;
}

} // namespace

FormattedDate::FormattedDate()
{
    setDefaultFormat();
    setActualDate();
}

void FormattedDate::setDefaultFormat()
{
    setFormat("d.m.yyyy");
}

bool FormattedDate::setFormat(const char* pAnything)
{
    return timetext::acceptFormat(pAnything, DATE_FORMATS, sFormat, iFormatLength);
}

void FormattedDate::setDate(Milliseconds datetime)
{
    tDate = static_cast<time_t>(datetime.wholeSeconds());
}

void FormattedDate::setActualDate()
{
    tDate = std::time(nullptr);
}

const char* FormattedDate::str()
{
    dateText(tDate, sFormat).copyTo(sDate, sizeof sDate);
    return sDate;
}

std::ostream& operator<<(std::ostream& os, const FormattedDate& ds)
{
    dateText(ds.tDate, ds.sFormat).writeTo(os);
    return os;
}
