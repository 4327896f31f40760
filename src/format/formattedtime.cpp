#include "formattedtime.h"

#include "timetext.h"

namespace {

// Longer formats come before the shorter ones they begin with, so that the
// longest one that fits wins.
const char* const TIME_FORMATS[] = {
    "hh:mm:ss.sss", "hh:mm:ss.ss", "hh:mm:ss.s", "hh:mm:ss",
    "h:mm:ss.sss",  "h:mm:ss.ss",  "h:mm:ss.s",  "h:mm:ss",
    "hh:mm",        "h:mm",        "hhmmss",     "hhmm",
};

// The first iDigits of the three digits of the milliseconds, cut rather
// than rounded: rounding 59.96 s up would have to carry into the minute.
unsigned long long fractionDigits(int iMillis, int iDigits)
{
    unsigned long long nFraction = static_cast<unsigned long long>(iMillis < 0 ? -iMillis : iMillis);
    for (int i = iDigits; i < 3; ++i)
        nFraction /= 10;
    return nFraction;
}

timetext::FieldText timeText(time_t t, int iMillis, const char* pFormat)
{
    timetext::FieldText text;
    unsigned long long nHours;
    unsigned long long nMinutes;
    unsigned long long nSeconds;
    if (t <= FormattedTime::MAX_ELAPSED) {
        // Elapsed seconds; hours are not reduced to a day. A clock set back
        // gives a negative time, shown with its sign.
        unsigned long long nMagnitude = static_cast<unsigned long long>(t);
        if (t < 0 || (t == 0 && iMillis < 0))
            text.put('-');
        if (t < 0)
            nMagnitude = 0 - nMagnitude;
        nHours = nMagnitude / 3600;
        nMinutes = nMagnitude / 60 % 60;
        nSeconds = nMagnitude % 60;
    } else {
        std::tm tmLocal = timetext::localFields(t);
        nHours = static_cast<unsigned long long>(tmLocal.tm_hour);
        nMinutes = static_cast<unsigned long long>(tmLocal.tm_min);
        nSeconds = static_cast<unsigned long long>(tmLocal.tm_sec);
    }

    // Behind the point the s stand for the fraction of the second.
    bool bFraction = false;
    for (const char* p = pFormat; *p != '\0';) {
        if (*p == ':' || *p == '.') {
            bFraction = *p == '.';
            text.put(*p++);
            continue;
        }
        int iRun = timetext::runLength(p);
        switch (*p) {
        case 'h': text.putNumber(nHours, iRun); break;
        case 'm': text.putNumber(nMinutes, iRun); break;
        case 's':
            text.putNumber(bFraction ? fractionDigits(iMillis, iRun) : nSeconds, iRun);
            break;
        default: break;
        }
        p += iRun;
    }
    return text;
}

} // namespace

FormattedTime::FormattedTime()
{
    setDefaultFormat();
    setActualTime();
}

void FormattedTime::setDefaultFormat()
{
    setFormat("hh:mm:ss");
}

bool FormattedTime::setFormat(const char* pAnything)
{
    return timetext::acceptFormat(pAnything, TIME_FORMATS, sFormat, iFormatLength);
}

void FormattedTime::setTime(Milliseconds datetime)
{
    // Toward zero, the rest with the same sign: -1.5 s is -1 s and -500 ms.
    tTime = static_cast<time_t>(datetime.iValue / 1000);
    iMillis = static_cast<int>(datetime.iValue % 1000);
}

void FormattedTime::setActualTime()
{
    tTime = std::time(nullptr);
    iMillis = 0;
}

const char* FormattedTime::str()
{
    timeText(tTime, iMillis, sFormat).copyTo(sTime, sizeof sTime);
    return sTime;
}

std::ostream& operator<<(std::ostream& os, const FormattedTime& ts)
{
    timeText(ts.tTime, ts.iMillis, ts.sFormat).writeTo(os);
    return os;
}
