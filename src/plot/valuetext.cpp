#include "valuetext.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A unit begins with a letter, a percent sign or a byte of a degree or
// micro sign (code page 850 or UTF-8).
bool beginsUnit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '%'
           || static_cast<unsigned char>(c) >= 0x80;
}

bool equalsIgnoringCase(std::string_view text, std::string_view lower)
{
    if (text.size() != lower.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i])
            return false;
    }
    return true;
}

// Digits from i on; their count.
size_t digitsAt(std::string_view text, size_t i)
{
    size_t n = 0;
    while (i + n < text.size() && isDigit(text[i + n]))
        ++n;
    return n;
}

int twoDigits(std::string_view text, size_t i)
{
    return (text[i] - '0') * 10 + (text[i + 1] - '0');
}

struct Prefixed {
    double dFactor;
    std::string_view base;
};

// The meter writes micro as "my"; a log edited elsewhere may have µ.
Prefixed splitPrefix(std::string_view unit)
{
    static const struct {
        std::string_view prefix;
        double dFactor;
    } PREFIXES[] = {{"my", 1e-6}, {"\xc2\xb5", 1e-6}, {"\xe6", 1e-6}, {"u", 1e-6},
                    {"n", 1e-9},  {"m", 1e-3},         {"k", 1e3},     {"M", 1e6}};
    // The transistor gain has no prefix, and meters write it HFE or hFE.
    if (equalsIgnoringCase(unit, "hfe"))
        return {1.0, "HFE"};
    for (const auto& p : PREFIXES) {
        if (unit.size() > p.prefix.size() && unit.substr(0, p.prefix.size()) == p.prefix)
            return {p.dFactor, unit.substr(p.prefix.size())};
    }
    return {1.0, unit};
}

// What a meter writes for a display without a number: its letters, dashes
// and digits as they stand ("oPEn", "-Err", "UL", "0?00"), maybe followed
// by its unit. Only the letters a digit place can show count, in their
// case, so that words of a header are not taken for one.
bool isDisplayText(std::string_view text)
{
    const size_t nWord = std::min(text.find_first_of(" \t"), text.size());
    std::string_view word = text.substr(0, nWord);
    if (!word.empty() && word[0] == '-')
        word.remove_prefix(1);
    const std::string_view rest = trimmed(text.substr(nWord));
    if (word.empty() || (!rest.empty() && !beginsUnit(rest[0])))
        return false;
    static constexpr std::string_view LETTERS = "AbCcdEFHhLnoPrtUuy?";
    bool bLetter = false;
    for (char c : word) {
        if (LETTERS.find(c) != std::string_view::npos)
            bLetter = true;
        else if (!isDigit(c) && c != '-' && c != '.')
            return false;
    }
    return bLetter;
}

}  // namespace

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

FieldValue parseValue(std::string_view field)
{
    FieldValue result;
    std::string_view text = trimmed(field);
    // Dashes are how a table says "no value", and the meter's letters how
    // it says it has none.
    if (text.find_first_not_of('-') == std::string_view::npos || isDisplayText(text))
        return result;
    result.kind = FieldValue::TEXT;

    size_t i = 0;
    const bool bMinus = text[0] == '-';
    if (text[0] == '-' || text[0] == '+')
        ++i;
    std::string_view rest;
    if (equalsIgnoringCase(text.substr(i, 3), "inf")) {
        // An overload, as the number formats write an infinite value.
        result.dValue = bMinus ? -std::numeric_limits<double>::infinity()
                               : std::numeric_limits<double>::infinity();
        rest = text.substr(i + 3);
    } else if (equalsIgnoringCase(text.substr(i, 3), "nan")) {
        result.dValue = std::numeric_limits<double>::quiet_NaN();
        rest = text.substr(i + 3);
    } else {
        // sign, digits, one decimal mark, digits, exponent
        char sNumber[64];
        size_t nNumber = 0;
        const size_t nInteger = digitsAt(text, i);
        size_t j = i + nInteger;
        size_t nFraction = 0;
        if (j < text.size() && (text[j] == '.' || text[j] == ',')) {
            result.bComma = text[j] == ',';
            nFraction = digitsAt(text, j + 1);
            j += 1 + nFraction;
        }
        if (nInteger + nFraction == 0)
            return result;
        if (j < text.size() && (text[j] == 'e' || text[j] == 'E')) {
            size_t k = j + 1;
            if (k < text.size() && (text[k] == '+' || text[k] == '-'))
                ++k;
            const size_t nExponent = digitsAt(text, k);
            if (nExponent > 0)
                j = k + nExponent;
        }
        if (j >= sizeof sNumber)
            return result;
        for (size_t k = 0; k < j; ++k)
            sNumber[nNumber++] = text[k] == ',' ? '.' : text[k];
        const char* pStart = sNumber + (sNumber[0] == '+' ? 1 : 0);
        auto [pEnd, ec] = std::from_chars(pStart, sNumber + nNumber, result.dValue);
        if (ec != std::errc() || pEnd != sNumber + nNumber)
            return result;
        rest = text.substr(j);
    }

    // Behind the number: nothing, or a unit and maybe more words (AC, hold).
    const std::string_view after = trimmed(rest);
    if (!after.empty()) {
        if (!beginsUnit(after[0]))
            return result;
        size_t n = 0;
        while (n < after.size() && !isBlank(after[n]))
            ++n;
        result.unit = after.substr(0, n);
    }
    result.kind = std::isnan(result.dValue) ? FieldValue::EMPTY : FieldValue::NUMBER;
    return result;
}

double parseTime(std::string_view field, bool bDigits)
{
    std::string_view text = trimmed(field);
    const size_t nHours = digitsAt(text, 0);
    if (nHours > 0 && nHours < text.size()) {
        // h:mm or h:mm:ss, hours of any length
        if (text[nHours] != ':' || nHours > 9)
            return -1;
        std::string_view rest = text.substr(nHours);
        // Tenths, hundredths or milliseconds behind the seconds.
        double dFraction = 0;
        const size_t iPoint = rest.find('.');
        if (iPoint == 6 && rest.size() >= 8 && rest.size() <= 10
            && digitsAt(rest, 7) == rest.size() - 7) {
            // One division, so that .4 is the double nearest 0.4.
            int iDigits = 0;
            double dUnit = 1;
            for (size_t i = 7; i < rest.size(); ++i) {
                iDigits = iDigits * 10 + (rest[i] - '0');
                dUnit *= 10;
            }
            dFraction = iDigits / dUnit;
            rest = rest.substr(0, 6);
        }
        if (rest.size() != 3 && rest.size() != 6)
            return -1;
        double dHours = 0;
        for (size_t i = 0; i < nHours; ++i)
            dHours = dHours * 10 + (text[i] - '0');
        int iMinutes = 0;
        int iSeconds = 0;
        for (size_t i = 0; i < rest.size(); i += 3) {
            if (rest[i] != ':' || digitsAt(rest, i + 1) < 2)
                return -1;
            (i == 0 ? iMinutes : iSeconds) = twoDigits(rest, i + 1);
        }
        if (iMinutes > 59 || iSeconds > 59)
            return -1;
        return dHours * 3600 + iMinutes * 60 + iSeconds + dFraction;
    }
    if (bDigits && (nHours == 4 || nHours == 6) && nHours == text.size()) {
        const int iHours = twoDigits(text, 0);
        const int iMinutes = twoDigits(text, 2);
        const int iSeconds = nHours == 6 ? twoDigits(text, 4) : 0;
        if (iMinutes > 59 || iSeconds > 59)
            return -1;
        return iHours * 3600.0 + iMinutes * 60 + iSeconds;
    }
    return -1;
}

double unitFactor(std::string_view sFrom, std::string_view sTo)
{
    if (sFrom == sTo)
        return 1.0;
    const Prefixed from = splitPrefix(sFrom);
    const Prefixed to = splitPrefix(sTo);
    if (from.base != to.base)
        return 0.0;
    return from.dFactor / to.dFactor;
}
