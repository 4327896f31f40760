/*
 * Converts between UTF-8 and code page 850 and tells whether a text is valid UTF-8. cp850ToUtf8 is
 * the one source for the code page: toCp850 turns it round into a table, so both directions agree.
 */
#include "textcode.h"

#include <algorithm>
#include <map>

#include "consoletext.h"

bool isUtf8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t nFollow;
        unsigned long code;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            nFollow = 1;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            nFollow = 2;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            nFollow = 3;
            code = c & 0x07;
        } else {
            // Follow-up bytes without a first byte, 0xC0, 0xC1 and everything from 0xF5 up begin
            // no character.
            return false;
        }
        // A text that ends within a character is not valid.
        if (i + nFollow >= text.size())
            return false;
        for (size_t k = 1; k <= nFollow; ++k) {
            const unsigned char f = static_cast<unsigned char>(text[i + k]);
            if ((f & 0xC0) != 0x80)
                return false;
            // For the degree sign, C2 B0, 0x02 moves up six bits and 0x30 joins it, which gives
            // 0xB0.
            code = (code << 6) | (f & 0x3F);
        }
        // Overlong forms, surrogates and what lies beyond Unicode.
        if ((nFollow == 2 && code < 0x800) || (nFollow == 3 && code < 0x10000)
            || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return false;
        i += 1 + nFollow;
    }
    return true;
}

std::string toUtf8(std::string_view text, bool bUtf8)
{
    if (bUtf8)
        return std::string(text);
    return cp850ToUtf8(std::string(text));
}

std::string toCp850(std::string_view utf8)
{
    // The code page's upper half, looked up by the UTF-8 of each byte.
    static const std::map<std::string, char> cp850 = [] {
        std::map<std::string, char> table;
        for (int c = 0x80; c <= 0xFF; ++c)
            table[cp850ToUtf8(std::string(1, static_cast<char>(c)))] = static_cast<char>(c);
        return table;
    }();
    std::string text;
    size_t i = 0;
    while (i < utf8.size()) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // The length comes from the first byte alone, so utf8 must be valid; the limit only keeps
        // a character cut off by the end from reaching past it.
        n = std::min(n, utf8.size() - i);
        if (n == 1) {
            text += utf8[i];
        } else {
            const auto it = cp850.find(std::string(utf8.substr(i, n)));
            // One '?' for the whole character, however many bytes it has.
            text += it == cp850.end() ? '?' : it->second;
        }
        i += n;
    }
    return text;
}
