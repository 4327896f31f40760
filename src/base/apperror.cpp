/*
 * Picks an AppCodeError's text: its own if not empty, else the table's entry.
 */
#include "apperror.h"

#include <iterator>

const char* AppCodeError::text() const
{
    if (!sText.empty())
        return sText.c_str();
    if (iCode < 0 || static_cast<std::size_t>(iCode) >= std::size(sError))
        return sError[0];
    return sError[iCode];
}
