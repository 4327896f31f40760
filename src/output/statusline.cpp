#include "statusline.h"

#include <iostream>

#include "consoletext.h"

namespace {

// -1 until asked: the streams are looked at only once.
int iDrawn = -1;

}  // namespace

void carriageReturn()
{
    // The blanks wipe the spinner (or the tail of a longer previous data
    // line); backspaces stop harmlessly at the first column, so 80 of them
    // reach it from anywhere on an 80-column row.
    static const char sReturn[] =
        "        "
        "\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b"
        "\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b";
    static_assert(sizeof sReturn - 1 == 8 + 80, "8 blanks and 80 backspaces");
    std::cout.write(sReturn, sizeof sReturn - 1);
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
