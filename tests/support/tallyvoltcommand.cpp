/*
 * Builds the commands with which tests start the program, directly or through a shell.
 */
#include "tallyvoltcommand.h"

ConsoleCommand tallyvoltCommand(const std::string& sPortDir, const std::string& sLocale)
{
    return {TALLYVOLT_BIN,
            {"tallyvolt"},
            {"TALLYVOLT_PORTS=" + sPortDir, "LC_ALL=" + sLocale, "TZ=UTC"},
            ""};
}

ConsoleCommand shellCommand(const std::string& sPortDir, const char* pShell, const char* pFlags,
                            const std::string& sLine)
{
    ConsoleCommand command = tallyvoltCommand(sPortDir);
    const std::string sProgram = command.sFile;
    command.sFile = pShell;
    // The word after the command line becomes "$0"; words appended later become "$@".
    command.words = {pShell, pFlags, sLine, sProgram};
    return command;
}
