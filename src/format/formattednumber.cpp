#include "formattednumber.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

// Widths and precisions beyond this would only fill the 23 characters of
// the text with spaces or zeros; the bound also keeps the digit sums from
// overflowing.
constexpr int MAX_DIGITS_VALUE = 99;

// Longest text before the cut: 309 integer digits of the largest double, a
// sign, a point and MAX_DIGITS_VALUE decimals.
constexpr int MAX_TEXT = 512;

// Default notation: at most 6 significant digits, scientific outside
// 1e-4 <= |x| < 1e6.
constexpr int GENERAL_DIGITS = 6;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Adds one digit to a field that is -1 while no digit has been read.
int addDigit(int iField, char cDigit)
{
    iField = std::max(iField, 0) * 10 + (cDigit - '0');
    return std::min(iField, MAX_DIGITS_VALUE);
}

} // namespace

FormattedNumber::FormattedNumber()
{
    setDefaultFormat();
}

void FormattedNumber::setDefaultFormat()
{
    setFormat(".");
}

bool FormattedNumber::setFormat(const char* pFormat)
{
    if (pFormat == nullptr)
        return false;
    width = -1;
    precision = -1;
    separator = '.';

    const char* p = pFormat;
    for (; isDigit(*p); ++p)
        width = addDigit(width, *p);
    if (*p == '.' || *p == ',')
        separator = *p++;
    for (; isDigit(*p); ++p)
        precision = addDigit(precision, *p);

    iFormatLength = static_cast<int>(p - pFormat);
    // A long run of leading zeros can make the format longer than sFormat.
    size_t nCopy = std::min(static_cast<size_t>(iFormatLength), sizeof sFormat - 1);
    std::memcpy(sFormat, pFormat, nCopy);
    sFormat[nCopy] = '\0';
    return iFormatLength > 0;
}

const char* FormattedNumber::getFormat() const
{
    return sFormat;
}

// The text is made without a stream: std::to_chars is independent of any
// locale (the separator must be '.' until setSeparator) and gives the same
// digits as printf's %g and %f.
const char* FormattedNumber::str()
{
    char sText[MAX_TEXT];
    std::to_chars_result result =
        precision < 0
            ? std::to_chars(sText, sText + MAX_TEXT, number, std::chars_format::general,
                            GENERAL_DIGITS)
            : std::to_chars(sText, sText + MAX_TEXT, number, std::chars_format::fixed, precision);
    size_t nText = result.ec == std::errc() ? static_cast<size_t>(result.ptr - sText) : 0;

    // Right-aligned in the width, then cut to what sNumber holds. The
    // padding gives way first: a wide field must not push the value out.
    const size_t nMax = sizeof sNumber - 1;
    size_t nCopy = std::min(nText, nMax);
    size_t nWidth = width > 0 ? static_cast<size_t>(width) : 0;
    size_t nPad = nWidth > nText ? nWidth - nText : 0;
    nPad = std::min(nPad, nMax - nCopy);
    std::memset(sNumber, ' ', nPad);
    std::memcpy(sNumber + nPad, sText, nCopy);
    sNumber[nPad + nCopy] = '\0';

    setSeparator();
    return sNumber;
}

std::string FormattedNumber::padded(const char* pText) const
{
    std::string sText(pText);
    if (width > 0 && sText.size() < static_cast<size_t>(width))
        sText.insert(0, static_cast<size_t>(width) - sText.size(), ' ');
    return sText;
}

void FormattedNumber::setSeparator()
{
    if (separator != ',')
        return;
    if (char* pPoint = std::strchr(sNumber, '.'))
        *pPoint = ',';
}

std::ostream& operator<<(std::ostream& os, FormattedNumber& fn)
{
    const char* pText = fn.str();
    return os.write(pText, static_cast<std::streamsize>(std::strlen(pText)));
}
