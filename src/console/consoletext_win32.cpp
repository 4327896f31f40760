#include "consoletext.h"

#include "codepage.h"
#include "consolebuf.h"

#include <windows.h>

#include <atomic>
#include <iostream>
#include <memory>

// The program's texts are code page 850 bytes, but a console shows bytes in
// whatever code page it has been set to, and some console hosts (Wine's)
// garble them. Text for a console therefore goes out as UTF-16 through
// WriteConsoleW, which shows the same letters under any code page.
// Redirected output is a file or a pipe: it gets the bytes unchanged, as
// the log file does.

namespace {

// Code page 850 as UTF-16, written to the console itself.
class WideConsoleBuf : public ConsoleBuf {
public:
    WideConsoleBuf(std::streambuf* target, HANDLE hConsole)
        : ConsoleBuf(target), hConsole(hConsole)
    {
        // What the stream's own buffer holds must reach the console first.
        target->pubsync();
    }

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        if (n <= 0)
            return 0;
        const std::wstring sWide = cp850ToWide(std::string(s, static_cast<size_t>(n)));
        const wchar_t* p = sWide.data();
        DWORD dwLeft = static_cast<DWORD>(sWide.size());
        while (dwLeft > 0) {
            DWORD dwWritten = 0;
            if (!WriteConsoleW(hConsole, p, dwLeft, &dwWritten, nullptr) || dwWritten == 0)
                return 0;
            p += dwWritten;
            dwLeft -= dwWritten;
        }
        return n;
    }

private:
    HANDLE hConsole;
};

std::unique_ptr<ConsoleBuf> pOutBuf;
std::unique_ptr<ConsoleBuf> pErrBuf;
std::atomic<bool> bConverted{false};

// The handle, when it is a console; null for a file or a pipe.
HANDLE consoleOf(DWORD dwStdHandle)
{
    HANDLE h = GetStdHandle(dwStdHandle);
    DWORD dwMode = 0;
    if (h == nullptr || h == INVALID_HANDLE_VALUE || !GetConsoleMode(h, &dwMode))
        return nullptr;
    return h;
}

}  // namespace

ConsoleText::ConsoleText()
{
    if (pOutBuf || pErrBuf)
        return;
    if (HANDLE hOut = consoleOf(STD_OUTPUT_HANDLE))
        divertStream<WideConsoleBuf>(std::cout, pOutBuf, hOut);
    if (HANDLE hErr = consoleOf(STD_ERROR_HANDLE))
        divertStream<WideConsoleBuf>(std::cerr, pErrBuf, hErr);
    bConverting = pOutBuf || pErrBuf;
    bConverted = bConverting;
}

ConsoleText::~ConsoleText()
{
    if (!bConverting)
        return;
    bConverted = false;
    restoreStream(std::cout, pOutBuf);
    restoreStream(std::cerr, pErrBuf);
}

std::string cp850ToUtf8(const std::string& text)
{
    if (text.empty())
        return text;
    const std::wstring sWide = cp850ToWide(text);
    const int nWide = static_cast<int>(sWide.size());
    int nUtf8 = WideCharToMultiByte(CP_UTF8, 0, sWide.data(), nWide, nullptr, 0, nullptr, nullptr);
    std::string sOut(static_cast<size_t>(nUtf8), '\0');
    WideCharToMultiByte(CP_UTF8, 0, sWide.data(), nWide, &sOut[0], nUtf8, nullptr, nullptr);
    return sOut;
}

bool consoleTextConverted()
{
    return bConverted;
}

bool outputIsConsole()
{
    return consoleOf(STD_OUTPUT_HANDLE) != nullptr;
}

bool errorIsConsole()
{
    return consoleOf(STD_ERROR_HANDLE) != nullptr;
}
