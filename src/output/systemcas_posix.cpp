/*
 * Leaves the client unchanged and reports success on every call.
 */
#include "systemcas.h"

bool useSystemCas(mosquitto*, const std::string&)
{
    return true;
}
