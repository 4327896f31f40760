#include "testzone.h"

#include <cstdlib>
#include <ctime>
#include <optional>

// The C runtime knows no zone database: TZ gives it an offset and a name
// for summer time, but the dates of the change it takes from the system's
// zone. So the tests need the system in Berlin's zone, and TZ must go, as
// it would override the offset. Under Wine the system's zone follows the
// Unix environment's TZ (TZ=Europe/Berlin), which Wine also passes on to
// the program as its own TZ.

namespace {

std::optional<std::string> oldZone;

// The hour on the clocks at 12:00 UTC of a day in 2024.
int localNoonHour(int iMonth)
{
    std::tm utc{};
    utc.tm_year = 124;
    utc.tm_mon = iMonth - 1;
    utc.tm_mday = 15;
    utc.tm_hour = 12;
    const time_t t = _mkgmtime(&utc);
    std::tm local{};
    localtime_s(&local, &t);
    return local.tm_hour;
}

}  // namespace

bool useBerlinZone(std::string& sWhy)
{
    const char* sOld = std::getenv("TZ");
    oldZone = sOld ? std::optional<std::string>(sOld) : std::nullopt;
    _putenv_s("TZ", "");  // an empty value removes it
    _tzset();
    if (localNoonHour(1) != 13 || localNoonHour(7) != 14) {
        sWhy = "the system's time zone is not Berlin's (under Wine: run with TZ=Europe/Berlin)";
        return false;
    }
    return true;
}

void restoreZone()
{
    _putenv_s("TZ", oldZone ? oldZone->c_str() : "");
    _tzset();
}
