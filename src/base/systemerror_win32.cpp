#include "systemerror.h"

#include <windows.h>

#include "codepage.h"

std::string systemErrorText(int iError)
{
    // Wide, in the user's language: the narrow call words it in the ANSI
    // code page (1252 on a German Windows), which a console of code page
    // 850 shows as "f³r".
    wchar_t sText[512] = L"";
    DWORD dwLength = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                    nullptr, static_cast<DWORD>(iError), 0, sText,
                                    static_cast<DWORD>(sizeof sText / sizeof sText[0]), nullptr);
    // The system's texts end in a full stop and a line end, which the
    // caller adds itself.
    while (dwLength > 0 && (sText[dwLength - 1] == L'\n' || sText[dwLength - 1] == L'\r' ||
                            sText[dwLength - 1] == L' ' || sText[dwLength - 1] == L'.'))
        --dwLength;
    if (dwLength == 0)
        return "Fehler " + std::to_string(iError);
    return wideToCp850(std::wstring(sText, dwLength));
}
