#ifndef TALLYVOLT_TIMETEXT_H
#define TALLYVOLT_TIMETEXT_H

// What FormattedDate and FormattedTime share: choosing a format from a fixed
// list, and writing zero-filled fields into a small text.

#include <cstddef>
#include <cstring>
#include <ctime>

namespace timetext {

// Index of the first format in the list with which pAnything begins, or -1.
// strncmp stops at the NUL of pAnything, so a shorter text never matches.
template <std::size_t N>
int matchFormat(const char* pAnything, const char* const (&formats)[N])
{
    if (pAnything == nullptr)
        return -1;
    for (std::size_t i = 0; i < N; ++i)
        if (std::strncmp(pAnything, formats[i], std::strlen(formats[i])) == 0)
            return static_cast<int>(i);
    return -1;
}

// How often the character at p repeats from p on (at least 1).
inline int runLength(const char* p)
{
    int n = 1;
    while (p[n] == p[0])
        ++n;
    return n;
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
// (a minus sign, the 16 hour digits of the most negative time_t and two
// more fields) and date (an 11-character year); beyond it, writing stops.
class FieldText {
public:
    void put(char c)
    {
        if (nLength < sizeof sText - 1)
            sText[nLength++] = c;
        sText[nLength] = '\0';
    }

    // value in decimal with at least iWidth digits, zeros on the left.
    void putNumber(unsigned long long value, int iWidth)
    {
        char sDigits[24];
        int nDigits = 0;
        do {
            sDigits[nDigits++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        for (int i = nDigits; i < iWidth; ++i)
            put('0');
        while (nDigits > 0)
            put(sDigits[--nDigits]);
    }

    const char* c_str() const { return sText; }
    std::size_t size() const { return nLength; }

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
