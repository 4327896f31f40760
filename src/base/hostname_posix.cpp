/*
 * Asks gethostname for the machine's name; a failure gives an empty text.
 */
#include "hostname.h"

#include <unistd.h>

std::string hostName()
{
    // The last byte is kept from the call and stays zero, so the text always ends.
    char sName[256] = {};
    if (gethostname(sName, sizeof sName - 1) != 0)
        return "";
    return sName;
}
