#include "runlimit.h"

#include <climits>

namespace {

// The decimal digits at *ppText, moved over; false when there are none or
// the number passes nLimit.
bool readDigits(const char** ppText, unsigned long long nLimit, unsigned long long& nValue)
{
    const char* p = *ppText;
    if (*p < '0' || *p > '9')
        return false;
    nValue = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        const unsigned nDigit = static_cast<unsigned>(*p - '0');
        if (nValue > (nLimit - nDigit) / 10)
            return false;
        nValue = nValue * 10 + nDigit;
    }
    *ppText = p;
    return true;
}

}  // namespace

bool parseDuration(const char* pText, long long& iDurationMs)
{
    unsigned long long nValue = 0;
    if (pText == nullptr || !readDigits(&pText, LLONG_MAX, nValue) || nValue == 0)
        return false;
    unsigned long long nUnitMs = 1000;
    switch (*pText) {
    case '\0': break;
    case 's': ++pText; break;
    case 'm': nUnitMs = 60 * 1000ULL; ++pText; break;
    case 'h': nUnitMs = 3600 * 1000ULL; ++pText; break;
    default: return false;
    }
    if (*pText != '\0' || nValue > LLONG_MAX / nUnitMs)
        return false;
    iDurationMs = static_cast<long long>(nValue * nUnitMs);
    return true;
}

bool parseCount(const char* pText, long& iCount)
{
    unsigned long long nValue = 0;
    if (pText == nullptr || !readDigits(&pText, LONG_MAX, nValue) || nValue == 0 || *pText != '\0')
        return false;
    iCount = static_cast<long>(nValue);
    return true;
}
