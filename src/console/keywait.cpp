/*
 * Weighs the three facts it is handed and asks the system nothing itself; the parent's file name
 * is compared without its folder.
 */
#include "keywait.h"

#include <cctype>

namespace {

bool sameNameIgnoringCase(const std::string& sA, const std::string& sB)
{
    if (sA.size() != sB.size())
        return false;
    for (std::size_t i = 0; i < sA.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(sA[i])) !=
            std::tolower(static_cast<unsigned char>(sB[i])))
            return false;
    }
    return true;
}

}  // namespace

bool keyWaitAtEnd(bool bAloneInConsole, const std::string& sParentName, bool bEndsByItself)
{
    if (!bAloneInConsole || bEndsByItself)
        return false;
    // Either slash ends the folder: C:\Windows\Explorer.EXE leaves Explorer.EXE, which matches,
    // while an empty name does not.
    const std::size_t iSlash = sParentName.find_last_of("\\/");
    const std::string sFile =
        iSlash == std::string::npos ? sParentName : sParentName.substr(iSlash + 1);
    return sameNameIgnoringCase(sFile, "explorer.exe");
}
