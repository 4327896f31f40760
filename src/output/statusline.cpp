#include "statusline.h"

#include <iostream>

#include "consoletext.h"

namespace {

// -1 until asked: the streams are looked at only once.
int iDrawn = -1;

}  // namespace

const std::string& carriageReturnText()
{
    // The blanks wipe the spinner (or the tail of a longer previous data
    // line); backspaces stop harmlessly at the first column, so 80 of them
    // reach it from anywhere on an 80-column row. Never destroyed: the
    // console's thread may still use it while the process ends.
    static const std::string& sReturn = *new std::string(std::string(8, ' ') + std::string(80, '\b'));
    return sReturn;
}

void carriageReturn()
{
    const std::string& sReturn = carriageReturnText();
    std::cout.write(sReturn.data(), static_cast<std::streamsize>(sReturn.size()));
}

bool statusLineDrawn()
{
    if (iDrawn < 0)
        iDrawn = outputIsConsole() && errorIsConsole() ? 1 : 0;
    return iDrawn == 1;
}

void setStatusLineDrawn(bool bDrawn)
{
    iDrawn = bDrawn ? 1 : 0;
}

void endStatusLine()
{
    if (statusLineDrawn())
        carriageReturn();
    else
        std::cout << std::endl;
}

char progresschar()
{
    static const char c[4] = {'|', '/', '-', '\\'};
    static int i = 0;
    i = (i + 1) % 4;
    return c[i];
}

void turnSpinner()
{
    // cerr is tied to cout, so the pending search text comes first.
    const char sStep[2] = {'\b', progresschar()};
    std::cerr.write(sStep, 2);
}
