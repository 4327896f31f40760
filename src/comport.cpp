/*
 * Gives the text for the port's last error.
 */
#include "comport.h"

const char* ComPort::getComErrorString() const
{
    // comerror is the index, so the order here must match the ComError values, and a new value
    // needs its entry.
    static const char* const serror[] = {
        "",
        "Port existiert nicht",
        "open fehlgeschlagen",
        "getStatus fehlgeschlagen",
        "buildDCB fehlgeschlagen",
        "setStatus fehlgeschlagen",
        "setTimeout fehlgeschlagen",
        "readByte fehlgeschlagen",
        "writeByte fehlgeschlagen",
    };
    return serror[comerror];
}
