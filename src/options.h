#ifndef TALLYVOLT_OPTIONS_H
#define TALLYVOLT_OPTIONS_H

#include <string>
#include <vector>

#include "runsettings.h"

// The words of the command line that name ports ("COM" or "com" and a
// number), in the order typed, option arguments included.
std::vector<std::string> portArguments(int argc, char* argv[]);

// A port word's number, read like atoi from its fourth character on.
int portNumber(const std::string& sWord);

// Reads the options of the command line into settings, wherever they stand
// (also after port words) until "--"; argv keeps its order. An unknown
// option, or one missing its argument, calls help and parsing goes on. Returns
// false, with the reason in sRejected, for an argument longer than its
// field; settings are then only partly read.
bool readOptions(int argc, char* argv[], RunSettings& settings, std::string& sRejected,
                 void (*help)());

#endif
