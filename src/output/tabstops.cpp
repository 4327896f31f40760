/*
 * Replaces each tab with blanks up to the next multiple of TAB_STOP.
 */
#include "tabstops.h"

std::string expandTabs(const std::string& sText)
{
    std::string sShown;
    for (char c : sText) {
        // After 3 bytes a tab adds 5 blanks, after 8 bytes a full 8.
        if (c == '\t')
            sShown.append(TAB_STOP - sShown.size() % TAB_STOP, ' ');
        else
            sShown += c;
    }
    return sShown;
}
