#ifndef TALLYVOLT_TEST_TALLYVOLTCOMMAND_H
#define TALLYVOLT_TEST_TALLYVOLTCOMMAND_H

#include <string>

#include "consolerun.h"

// The Linux program of this build as a console runs it: argv[0]
// "tallyvolt", and exactly TALLYVOLT_PORTS=portDir, LC_ALL=locale, TZ=UTC
// as its environment.
ConsoleCommand tallyvoltCommand(const std::string& sPortDir, const std::string& sLocale = "C");

// The same program behind a shell command line, as a shell script starts
// it: in sLine "$0" is the program, "$@" its words. pShell with pFlags,
// e.g. "/bin/sh", "-c".
ConsoleCommand shellCommand(const std::string& sPortDir, const char* pShell, const char* pFlags,
                            const std::string& sLine);

#endif
