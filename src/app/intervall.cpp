#include "intervall.h"

#include <cctype>
#include <cstdlib>

namespace {

bool isSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string intervallText(long long iSeconds)
{
    return "das Intervall ist " + std::to_string(iSeconds) + " s.";
}

}  // namespace

int readIntervall(const char* pWord, std::string& sNote)
{
    sNote.clear();
    const char* p = pWord;
    while (isSpace(*p))
        ++p;
    const bool bMinus = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    const char* pDigits = p;
    // Counted on past the limit only as far as it takes to know it was
    // passed, so no number is too long to read.
    long long iValue = 0;
    bool bCut = false;
    for (; *p >= '0' && *p <= '9'; ++p) {
        iValue = iValue * 10 + (*p - '0');
        if (iValue > MAX_INTERVALL) {
            iValue = MAX_INTERVALL;
            bCut = true;
        }
    }
    const bool bNoDigits = p == pDigits;
    const char* pRest = p;
    while (isSpace(*pRest))
        ++pRest;
    // Below 0 an interval means what 0 does; said, as a typo may be behind it.
    const bool bNegative = bMinus && iValue > 0;
    const int iIntervall = bNegative ? 0 : static_cast<int>(iValue);

    // CP850: \xE1 is sharp s.
    const std::string sWord = std::string("Option -i \"") + pWord + "\": ";
    if (bNoDigits)
        sNote = sWord + "keine Zahl, " + intervallText(iIntervall);
    else if (bNegative)
        sNote = sWord + "negativ, " + intervallText(iIntervall);
    else if (*pRest != '\0')
        sNote = sWord + "nur ganze Sekunden werden gelesen, " + intervallText(iIntervall);
    else if (bCut)
        sNote = sWord + "zu gro\xE1, " + intervallText(iIntervall);
    return iIntervall;
}
