#include "systemerror.h"

#include <cstring>

std::string systemErrorText(int iError)
{
    // The program does not set a locale, so these are the C library's
    // plain ASCII words.
    const char* pText = std::strerror(iError);
    if (!pText || *pText == '\0')
        return "Fehler " + std::to_string(iError);
    return pText;
}
