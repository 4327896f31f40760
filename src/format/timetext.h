#ifndef TALLYVOLT_TIMETEXT_H
#define TALLYVOLT_TIMETEXT_H

// What FormattedDate and FormattedTime share: choosing a format from a fixed
// list, and writing zero-filled fields into a small text.

#include <cstddef>
#include <cstring>
#include <ctime>
#include <ostream>

namespace timetext {

// Takes the first format of the list with which pAnything begins into
// sFormat and iFormatLength; when none fits, both stay as they were.
// strncmp stops at the NUL of pAnything, so a shorter text never matches.
template <std::size_t N, std::size_t M>
bool acceptFormat(const char* pAnything, const char* const (&formats)[N], char (&sFormat)[M],
                  int& iFormatLength)
{
    if (pAnything == nullptr)
        return false;
    for (const char* pCandidate : formats) {
        std::size_t nLength = std::strlen(pCandidate);
        if (nLength < M && std::strncmp(pAnything, pCandidate, nLength) == 0) {
            std::memcpy(sFormat, pCandidate, nLength + 1);
            iFormatLength = static_cast<int>(nLength);
            return true;
        }
    }
    return false;
}

// How often the character at p repeats from p on (at least 1).
inline int runLength(const char* p)
{
    int iRun = 1;
    while (p[iRun] == p[0])
        ++iRun;
    return iRun;
}

// The local calendar fields of t; all zero when the platform cannot convert
// it (times far outside its range).
inline std::tm localFields(time_t t)
{
    // The program is single-threaded, so the shared result of localtime is
    // safe, and it exists on every platform.
    const std::tm* pTm = std::localtime(&t);
    if (pTm != nullptr)
        return *pTm;
    std::tm tmZero{};
    return tmZero;
}

// A short text built field by field. Its capacity holds the longest time
// (a minus sign, the 16 hour digits of the most negative time_t, two
// more fields and milliseconds) and date (an 11-character year); beyond it, writing stops.
class FieldText {
public:
    void put(char cNext)
    {
        if (nLength < sizeof sText - 1)
            sText[nLength++] = cNext;
        sText[nLength] = '\0';
    }

    // nValue in decimal with at least iWidth digits, zeros on the left.
    void putNumber(unsigned long long nValue, int iWidth)
    {
        char sDigits[24];
        int nDigits = 0;
        do {
            sDigits[nDigits++] = static_cast<char>('0' + nValue % 10);
            nValue /= 10;
        } while (nValue != 0);
        for (int i = nDigits; i < iWidth; ++i)
            put('0');
        while (nDigits > 0)
            put(sDigits[--nDigits]);
    }

    // Leaves the stream as writing each field with its width and a fill of
    // '0' would: the fill stays '0', the width is used up.
    void writeTo(std::ostream& os) const
    {
        os.fill('0');
        os.write(sText, static_cast<std::streamsize>(nLength));
        os.width(0);
    }

    // Copies the text into a buffer of n bytes, cut to fit, always ended by
    // a NUL.
    void copyTo(char* pBuffer, std::size_t n) const
    {
        std::size_t nCopy = nLength < n - 1 ? nLength : n - 1;
        std::memcpy(pBuffer, sText, nCopy);
        pBuffer[nCopy] = '\0';
    }

private:
    char sText[32] = "";
    std::size_t nLength = 0;
};

} // namespace timetext

#endif
