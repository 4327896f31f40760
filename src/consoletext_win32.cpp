#include "consoletext.h"

#include <windows.h>

// The Windows console shows the OEM code page, which is what the program
// writes: nothing to convert.
ConsoleText::ConsoleText() = default;

ConsoleText::~ConsoleText() = default;

std::string cp850ToUtf8(const std::string& text)
{
    if (text.empty())
        return text;
    int iSize = static_cast<int>(text.size());
    int nWide = MultiByteToWideChar(850, 0, text.data(), iSize, nullptr, 0);
    std::wstring sWide(static_cast<size_t>(nWide), L'\0');
    MultiByteToWideChar(850, 0, text.data(), iSize, &sWide[0], nWide);
    int nUtf8 = WideCharToMultiByte(CP_UTF8, 0, sWide.data(), nWide, nullptr, 0, nullptr, nullptr);
    std::string sOut(static_cast<size_t>(nUtf8), '\0');
    WideCharToMultiByte(CP_UTF8, 0, sWide.data(), nWide, &sOut[0], nUtf8, nullptr, nullptr);
    return sOut;
}
