/*
 * Asks Windows for the computer's name; a failure gives an empty text.
 */
#include "hostname.h"

#include <windows.h>

std::string hostName()
{
    char sName[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD nSize = sizeof sName;
    if (!GetComputerNameA(sName, &nSize))
        return "";
    // On success nSize holds the length without the closing NUL.
    return std::string(sName, nSize);
}
