#include "codepage.h"

namespace {

// The upper half of code page 850, byte 0x80 on; the lower half is ASCII
// and the control characters, each its own code point.
constexpr char16_t UPPER_HALF[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// The byte of code point c, or 0 when code page 850 lacks it (NUL itself
// never reaches here from a text).
unsigned char byteOf(char32_t c)
{
    if (c < 0x80)
        return static_cast<unsigned char>(c);
    for (int i = 0; i < 128; ++i) {
        if (UPPER_HALF[i] == c)
            return static_cast<unsigned char>(0x80 + i);
    }
    return 0;
}

bool isHighSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool isLowSurrogate(char32_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

}  // namespace

std::wstring cp850ToWide(const std::string& text)
{
    std::wstring sWide;
    sWide.reserve(text.size());
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        sWide += static_cast<wchar_t>(b < 0x80 ? b : UPPER_HALF[b - 0x80]);
    }
    return sWide;
}

std::string wideToCp850(const std::wstring& text, int& iReplaced)
{
    iReplaced = 0;
    std::string sOut;
    sOut.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<char32_t>(text[i]);
        const unsigned char b = c == 0 ? 0 : byteOf(c);
        if (b != 0 || c == 0) {
            sOut += static_cast<char>(b);
            continue;
        }
        // A character beyond the 16-bit plane comes in two halves on
        // Windows; it is one character, and one question mark.
        if (isHighSurrogate(c) && i + 1 < text.size() &&
            isLowSurrogate(static_cast<char32_t>(text[i + 1])))
            ++i;
        sOut += '?';
        ++iReplaced;
    }
    return sOut;
}

std::string wideToCp850(const std::wstring& text)
{
    int iReplaced = 0;
    return wideToCp850(text, iReplaced);
}
