#include "formattedtime.h"

#include <cstring>

#include "timetext.h"

namespace {

// Longer formats come before the shorter ones they begin with, so that the
// longest one that fits wins.
const char* const TIME_FORMATS[] = {
    "hh:mm:ss", "h:mm:ss", "hh:mm", "h:mm", "hhmmss", "hhmm",
};

timetext::FieldText timeText(time_t t, const char* pFormat)
{
    timetext::FieldText text;
    unsigned long long hours;
    unsigned long long minutes;
    unsigned long long seconds;
    if (t <= FormattedTime::MAX_ELAPSED) {
        // Elapsed seconds; hours are not reduced to a day. A clock set back
        // gives a negative time, shown with its sign.
        unsigned long long magnitude = static_cast<unsigned long long>(t);
        if (t < 0) {
            text.put('-');
            magnitude = 0 - magnitude;
        }
        hours = magnitude / 3600;
        minutes = magnitude / 60 % 60;
        seconds = magnitude % 60;
    } else {
        std::tm tmLocal = timetext::localFields(t);
        hours = static_cast<unsigned long long>(tmLocal.tm_hour);
        minutes = static_cast<unsigned long long>(tmLocal.tm_min);
        seconds = static_cast<unsigned long long>(tmLocal.tm_sec);
    }

    for (const char* p = pFormat; *p != '\0';) {
        if (*p == ':') {
            text.put(*p++);
            continue;
        }
        int iRun = timetext::runLength(p);
        switch (*p) {
        case 'h': text.putNumber(hours, iRun); break;
        case 'm': text.putNumber(minutes, iRun); break;
        case 's': text.putNumber(seconds, iRun); break;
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
    int iFound = timetext::matchFormat(pAnything, TIME_FORMATS);
    if (iFound < 0)
        return false;
    const char* pFound = TIME_FORMATS[iFound];
    iFormatLength = static_cast<int>(std::strlen(pFound));
    std::memcpy(sFormat, pFound, static_cast<size_t>(iFormatLength) + 1);
    return true;
}

void FormattedTime::setActualTime()
{
    tTime = std::time(nullptr);
}

const char* FormattedTime::str()
{
    timeText(tTime, sFormat).copyTo(sTime, sizeof sTime);
    return sTime;
}

std::ostream& operator<<(std::ostream& os, const FormattedTime& ts)
{
    timetext::FieldText text = timeText(ts.tTime, ts.sFormat);
    os.fill('0');
    os.write(text.c_str(), static_cast<std::streamsize>(text.size()));
    os.width(0);
    return os;
}
