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

DurationRead parseDuration(const char* pText, long long& iDurationMs)
{
    if (pText == nullptr || *pText < '0' || *pText > '9')
        return DurationRead::NOT_A_TIME;
    // Read to its end however long: a number of any length is a time, too
    // long or not.
    const unsigned long long nAnyLimit = ~0ULL;
    unsigned long long nValue = 0;
    const char* p = pText;
    bool bBeyond = !readDigits(&p, nAnyLimit, nValue);
    while (*p >= '0' && *p <= '9')
        ++p;
    unsigned long long nUnitMs = 1000;
    switch (*p) {
    case '\0': break;
    case 's': ++p; break;
    case 'm': nUnitMs = 60 * 1000ULL; ++p; break;
    case 'h': nUnitMs = 3600 * 1000ULL; ++p; break;
    default: return DurationRead::NOT_A_TIME;
    }
    if (*p != '\0' || (!bBeyond && nValue == 0))
        return DurationRead::NOT_A_TIME;
    const unsigned long long nMaxMs = MAX_DURATION_HOURS * 3600 * 1000ULL;
    if (bBeyond || nValue > nMaxMs / nUnitMs)
        return DurationRead::TOO_LONG;
    iDurationMs = static_cast<long long>(nValue * nUnitMs);
    return DurationRead::TAKEN;
}

bool parseCount(const char* pText, long& iCount)
{
    unsigned long long nValue = 0;
    if (pText == nullptr || !readDigits(&pText, LONG_MAX, nValue) || nValue == 0 || *pText != '\0')
        return false;
    iCount = static_cast<long>(nValue);
    return true;
}
