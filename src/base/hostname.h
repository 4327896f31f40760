#ifndef TALLYVOLT_HOSTNAME_H
#define TALLYVOLT_HOSTNAME_H

#include <string>

// The machine's name on the network ("bench-pc"); empty when the system
// gives none.
std::string hostName();

#endif
