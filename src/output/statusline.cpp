#include "statusline.h"

#include <iostream>

#include "consoletext.h"

namespace {

// -1 until set: the streams are asked.
int iForced = -1;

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

void carriageReturn(std::ostream& out)
{
    const std::string& sReturn = carriageReturnText();
    out.write(sReturn.data(), static_cast<std::streamsize>(sReturn.size()));
}

bool statusLineDrawn(const std::ostream& text)
{
    if (iForced >= 0)
        return iForced == 1;
    return errorIsConsole() && (&text == &std::cerr || outputIsConsole());
}

bool linesDrawnInPlace()
{
    if (iForced >= 0)
        return iForced == 1;
    return outputIsConsole();
}

void setStatusLineDrawn(bool bDrawn)
{
    iForced = bDrawn ? 1 : 0;
}

void endStatusLine(std::ostream& text)
{
    if (statusLineDrawn(text))
        carriageReturn(text);
    else
        text << std::endl;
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
