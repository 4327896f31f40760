#include "units.h"

#include <cstring>
#include <limits>

namespace {

// Appends pText at dest's end as far as it fits in iSize with its 0.
void append(char* dest, std::size_t iSize, const char* pText)
{
    std::size_t i = std::strlen(dest);
    while (*pText && i + 1 < iSize)
        dest[i++] = *pText++;
    dest[i] = '\0';
}

}  // namespace

namespace units {

void setDisplay(Reading& reading, const char* pText)
{
    reading.shown = Reading::TEXT;
    reading.dValue = std::numeric_limits<double>::quiet_NaN();
    reading.sDisplay[0] = '\0';
    append(reading.sDisplay, sizeof reading.sDisplay, pText);
}

void setUnit(Reading& reading, const char* pPrefix, const char* pUnit)
{
    reading.sUnit[0] = '\0';
    append(reading.sUnit, sizeof reading.sUnit, pPrefix);
    append(reading.sUnit, sizeof reading.sUnit, pUnit);
}

void addInfo(Reading& reading, const char* pWord)
{
    const std::size_t iUsed = std::strlen(reading.sInfo);
    const std::size_t iNeeded = iUsed + (iUsed > 0 ? 1 : 0) + std::strlen(pWord);
    // A word cut short would say something else; one that does not fit is left out.
    if (iNeeded >= sizeof reading.sInfo)
        return;
    if (iUsed > 0)
        append(reading.sInfo, sizeof reading.sInfo, " ");
    append(reading.sInfo, sizeof reading.sInfo, pWord);
}

double prefixFactor(const char* pUnit)
{
    if (std::strncmp(pUnit, MICRO, 2) == 0)
        return 1e-6;
    // Every unit word begins with a capital or a symbol but these.
    switch (pUnit[0]) {
    case 'n': return 1e-9;
    case 'm': return 1e-3;
    case 'k': return 1e3;
    case 'M': return 1e6;
    default: return 1.0;
    }
}

}  // namespace units

double Reading::baseValue() const
{
    return dValue * units::prefixFactor(sUnit);
}
