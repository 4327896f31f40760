#include "systemcas.h"

bool useSystemCas(mosquitto*)
{
    return true;
}
