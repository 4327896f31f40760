#ifndef TALLYVOLT_SYSTEMCAS_H
#define TALLYVOLT_SYSTEMCAS_H

#include <string>

struct mosquitto;

// Lets the client trust the certificate authorities the system trusts,
// for an mqtts broker without --mqtt-ca. The TLS library finds those of
// Linux by itself; Windows keeps them in a certificate store of its own.
// sHost is the broker's name or address, which its certificate must name.
// False when they cannot be read.
bool useSystemCas(mosquitto* pMosq, const std::string& sHost);

#endif
