/*
 * Switches local time through TZ for the whole process; a second useBerlinZone before restoreZone
 * would overwrite the zone saved in oldZone.
 */
#include "testzone.h"

#include <cstdlib>
#include <ctime>
#include <optional>

namespace {

std::optional<std::string> oldZone;

}  // namespace

bool useBerlinZone(std::string&)
{
    const char* sOld = std::getenv("TZ");
    oldZone = sOld ? std::optional<std::string>(sOld) : std::nullopt;
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    return true;
}

void restoreZone()
{
    if (oldZone)
        setenv("TZ", oldZone->c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}
