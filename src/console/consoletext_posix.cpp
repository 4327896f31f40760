#include "consoletext.h"

#include "consolebuf.h"

#include <iconv.h>
#include <langinfo.h>
#include <strings.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <clocale>
#include <cstring>
#include <iostream>
#include <memory>

namespace {

// UTF-8 text of each of the 256 bytes of code page 850.
struct Cp850Table {
    std::array<std::string, 256> text;
    bool bComplete = false;
};

const Cp850Table& cp850Table()
{
    // Never destroyed: a thread may still convert while the process ends.
    static const Cp850Table& table = *new Cp850Table([] {
        Cp850Table t;
        // ASCII and the control bytes (the spinner's backspace, line feed,
        // tab) go through as they are, whatever an iconv makes of them:
        // some tables of the old code pages give their glyphs instead.
        for (int b = 0; b < 0x80; ++b)
            t.text[b] = std::string(1, static_cast<char>(b));
        iconv_t hConverter = iconv_open("UTF-8", "CP850");
        if (hConverter == reinterpret_cast<iconv_t>(-1))
            return t;
        t.bComplete = true;
        for (int b = 0x80; b < 0x100; ++b) {
            char cIn = static_cast<char>(b);
            char sOut[8];
            char* pIn = &cIn;
            char* pOut = sOut;
            size_t iInLeft = 1;
            size_t iOutLeft = sizeof sOut;
            if (iconv(hConverter, &pIn, &iInLeft, &pOut, &iOutLeft) == static_cast<size_t>(-1)) {
                t.text[b] = "?";
                t.bComplete = false;
            } else {
                t.text[b].assign(sOut, pOut);
            }
        }
        iconv_close(hConverter);
        return t;
    }());
    return table;
}

// Code page 850 as UTF-8, into the stream's own buffer. sync is passed on:
// a flush of std::cout (or cerr's tie to it) still pushes text without a
// line end to the screen.
class Utf8Buf : public ConsoleBuf {
public:
    Utf8Buf(std::streambuf* target, const Cp850Table& table) : ConsoleBuf(target), rTable(table) {}

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        // ASCII runs go out as they are; only the high bytes are replaced.
        std::streamsize iDone = 0;
        while (iDone < n) {
            std::streamsize iRun = iDone;
            while (iRun < n && static_cast<unsigned char>(s[iRun]) < 0x80)
                ++iRun;
            if (iRun > iDone) {
                if (pTarget->sputn(s + iDone, iRun - iDone) != iRun - iDone)
                    return iDone;
                iDone = iRun;
            }
            if (iDone < n) {
                const std::string& sUtf8 = rTable.text[static_cast<unsigned char>(s[iDone])];
                auto iLen = static_cast<std::streamsize>(sUtf8.size());
                if (pTarget->sputn(sUtf8.data(), iLen) != iLen)
                    return iDone;
                ++iDone;
            }
        }
        return iDone;
    }

    int sync() override { return pTarget->pubsync(); }

private:
    const Cp850Table& rTable;
};

std::unique_ptr<ConsoleBuf> pOutBuf;
std::unique_ptr<ConsoleBuf> pErrBuf;
std::atomic<bool> bConverted{false};

// Asks the user's locale for its character set without leaving the
// program's own locale changed: nothing else here depends on the locale.
bool localeIsUtf8()
{
    std::string sOld = std::setlocale(LC_CTYPE, nullptr);
    if (!std::setlocale(LC_CTYPE, ""))
        return false;
    std::string sCodeset = nl_langinfo(CODESET);
    std::setlocale(LC_CTYPE, sOld.c_str());
    return strcasecmp(sCodeset.c_str(), "UTF-8") == 0 || strcasecmp(sCodeset.c_str(), "UTF8") == 0;
}

}  // namespace

ConsoleText::ConsoleText()
{
    if (pOutBuf || !localeIsUtf8())
        return;
    const Cp850Table& table = cp850Table();
    if (!table.bComplete)
        return;  // iconv without CP850: better raw bytes than wrong letters
    divertStream<Utf8Buf>(std::cout, pOutBuf, table);
    divertStream<Utf8Buf>(std::cerr, pErrBuf, table);
    bConverting = true;
    bConverted = true;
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
    const Cp850Table& table = cp850Table();
    std::string sOut;
    sOut.reserve(text.size());
    for (unsigned char c : text)
        sOut += table.text[c];
    return sOut;
}

bool consoleTextConverted()
{
    return bConverted;
}

bool outputIsConsole()
{
    return ::isatty(STDOUT_FILENO) == 1;
}

bool errorIsConsole()
{
    return ::isatty(STDERR_FILENO) == 1;
}
