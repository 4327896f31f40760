/*
 * Prints a time_t as a time of day or as an elapsed time, in one of a fixed list of formats. The
 * object holds the time and the chosen format, and timeText builds the text from both whenever it
 * is asked for. str() copies that text into the object's own buffer, while the stream operator
 * writes it out directly.
 */
#include "formattedtime.h"

#include "timetext.h"

namespace {

// Longer formats come before the shorter ones they begin with, so that the
// longest one that fits wins.
const char* const TIME_FORMATS[] = {
    "hh:mm:ss", "h:mm:ss", "hh:mm", "h:mm", "hhmmss", "hhmm",
};

// The size of t alone decides its meaning: 31536000 is still elapsed time, 31536001 a moment on
// the local clock.
timetext::FieldText timeText(time_t t, const char* pFormat)
{
    timetext::FieldText text;
    unsigned long long nHours;
    unsigned long long nMinutes;
    unsigned long long nSeconds;
    if (t <= FormattedTime::MAX_ELAPSED) {
        // Elapsed seconds; hours are not reduced to a day. A clock set back
        // gives a negative time, shown with its sign.
        unsigned long long nMagnitude = static_cast<unsigned long long>(t);
        if (t < 0) {
            text.put('-');
            // Negating the unsigned value is defined even for the most negative time_t; -5 prints
            // as -00:00:05.
            nMagnitude = 0 - nMagnitude;
        }
        // 90000 seconds give 25 hours, not 1.
        nHours = nMagnitude / 3600;
        nMinutes = nMagnitude / 60 % 60;
        nSeconds = nMagnitude % 60;
    } else {
        std::tm tmLocal = timetext::localFields(t);
        nHours = static_cast<unsigned long long>(tmLocal.tm_hour);
        nMinutes = static_cast<unsigned long long>(tmLocal.tm_min);
        nSeconds = static_cast<unsigned long long>(tmLocal.tm_sec);
    }

    for (const char* p = pFormat; *p != '\0';) {
        if (*p == ':') {
            text.put(*p++);
            continue;
        }
        // The run's length is the least number of digits: 3725 seconds give 1:02 with "h:mm" and
        // 01:02 with "hh:mm".
        int iRun = timetext::runLength(p);
        switch (*p) {
        case 'h': text.putNumber(nHours, iRun); break;
        case 'm': text.putNumber(nMinutes, iRun); break;
        case 's': text.putNumber(nSeconds, iRun); break;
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

void FormattedTime::setActualTime()
{
    tTime = std::time(nullptr);
}

const char* FormattedTime::str()
{
    // The pointer leads into this object, and the next call overwrites the text; what exceeds the
    // buffer is cut.
    timeText(tTime, sFormat).copyTo(sTime, sizeof sTime);
    return sTime;
}

std::ostream& operator<<(std::ostream& os, const FormattedTime& ts)
{
    timeText(ts.tTime, ts.sFormat).writeTo(os);
    return os;
}
