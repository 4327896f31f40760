#include "isotime.h"

#include <cstdio>
#include <ctime>

#include "timetext.h"

namespace {

// The local time's lead on UTC in seconds. Taken from the two calendar
// readings of the same moment, since not every platform's tm tells it.
long offsetSeconds(const std::tm& tmLocal, const std::tm& tmUtc)
{
    int iDays = tmLocal.tm_yday - tmUtc.tm_yday;
    // Around New Year the two readings lie in different years.
    if (tmLocal.tm_year != tmUtc.tm_year)
        iDays = tmLocal.tm_year > tmUtc.tm_year ? 1 : -1;
    return ((iDays * 24L + tmLocal.tm_hour - tmUtc.tm_hour) * 60L + tmLocal.tm_min -
            tmUtc.tm_min) * 60L + tmLocal.tm_sec - tmUtc.tm_sec;
}

}  // namespace

std::string isoLocalTime(Milliseconds wallTime)
{
    const int iMillis = wallTime.millisAfter();
    const time_t t = static_cast<time_t>(wallTime.wholeSeconds());
    const std::tm tmLocal = timetext::localFields(t);
    std::tm tmUtc{};
    // Single-threaded, as for localtime.
    if (const std::tm* pUtc = std::gmtime(&t))
        tmUtc = *pUtc;

    const long lOffset = offsetSeconds(tmLocal, tmUtc);
    const long lOffsetMinutes = (lOffset < 0 ? -lOffset : lOffset) / 60;
    char sText[96];
    std::snprintf(sText, sizeof sText, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02ld:%02ld",
                  tmLocal.tm_year + 1900, tmLocal.tm_mon + 1, tmLocal.tm_mday, tmLocal.tm_hour,
                  tmLocal.tm_min, tmLocal.tm_sec, iMillis, lOffset < 0 ? '-' : '+',
                  lOffsetMinutes / 60, lOffsetMinutes % 60);
    return sText;
}
