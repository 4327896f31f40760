/*
 * Holds the error texts by code and picks the one an AppCodeError shows.
 */
#include "apperror.h"

// Console texts are bytes of code page 850: \x84 is a-umlaut.
const char* const sError[10] = {
    "no error",
    "Fehler beim Oeffnen der Log-Datei",
    "Fehler beim Schreiben in Log-Datei",
    "Keine COM-Ports gefunden!",
    "Unzul\x84ssiges Format",
    "Timeout; Keine Messdaten empfangen.",
    "Falscher COM-Port.",
    "COM-Open fehlgeschlagen.",
    "COM-Init fehlgeschlagen.",
    "Kein Multimeter DT-9062 gefunden.",
};

const char* AppCodeError::text() const
{
    if (!sText.empty())
        return sText.c_str();
    // A code outside 0 to 9, such as -1 or 10, gets entry 0, so the index below stays inside the
    // table.
    if (iCode < 0 || iCode >= 10)
        return sError[0];
    return sError[iCode];
}
