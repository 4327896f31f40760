#ifndef TALLYVOLT_OPTIONS_H
#define TALLYVOLT_OPTIONS_H

#include <string>
#include <vector>

#include "runsettings.h"

// What the command line asks for.
enum class CommandRequest {
    RUN,       // the settings are read; the run goes ahead
    HELP,      // --help (on Windows also /?): print the help and end
    VERSION,   // --version: print the version and end
    LIST,      // --list: list the ports and end
    REJECTED,  // an argument does not fit its field
};

// What reading the command line gave besides the settings.
struct CommandLine {
    CommandRequest request = CommandRequest::RUN;
    // The port words in the order typed: every word that is no option nor
    // an option's argument and begins with "COM" or "com" or names a
    // device by its path (see commandline.h).
    std::vector<std::string> portWords;
    // Why the command line was rejected; says which option and its limit.
    std::string sRejected;
};

// Reads the options of the command line into settings, wherever they stand
// (also after port words) until "--"; argv keeps its order. An unknown
// letter, or one missing its argument, is said once on the error stream,
// and help is called once after the reading, however many there were; the
// run goes on without them. A long option that cannot be taken (a word
// "--name" that is no long option's full name, or a bad value) rejects the
// command line. --help and --version end the reading at once; so does a
// rejected argument, leaving settings partly read. --list is noted and the
// reading goes on, for the port words it is to list. A format in a
// template that is not taken whole is warned of on the error stream.
CommandLine readCommandLine(int argc, char* argv[], RunSettings& settings, void (*help)());

// HELP, VERSION or LIST when the command line asks for one, read as
// readCommandLine reads it but without a word of output; otherwise RUN.
// Such a request is served before anything else, even a rejected argument.
CommandRequest infoRequest(int argc, char* argv[]);
// The port words of the command line, read as infoRequest reads it: what
// --list is to show.
std::vector<std::string> quietPortWords(int argc, char* argv[]);
// The kinds --kind asks for (every kind without it), read the same way:
// what --list probes for. False, with the reason, for a --kind word that
// names none.
bool quietKinds(int argc, char* argv[], std::vector<MeterKind>& kinds, std::string& sRejected);
// Whether the command line asks for --quiet, or --json, read the same way:
// the banner comes before the reading proper.
bool quietRequested(int argc, char* argv[]);
bool jsonRequested(int argc, char* argv[]);

// A port word's number: for a device path the port of its device (0 for
// none), otherwise read like atoi from the fourth character on, 0 for a
// number outside 1..254.
int portNumber(const std::string& sWord);

#endif
