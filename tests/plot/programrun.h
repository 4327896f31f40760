#ifndef TALLYVOLT_TEST_PROGRAMRUN_H
#define TALLYVOLT_TEST_PROGRAMRUN_H

#include <string>
#include <vector>

// A program run to its end, without a console: what it wrote to its
// output and its error stream, and how it ended.
struct ProgramRun {
    int iStatus = -1;  // exit status; -1 when it did not exit by itself
    std::string sOut;
    std::string sErr;
};

// args[0] is the program's path. It runs in sWorkDir with the caller's
// environment, except LC_ALL=C: texts stay the program's own bytes. Killed
// after timeoutMs.
ProgramRun runProgram(const std::vector<std::string>& args, const std::string& sWorkDir,
                      int timeoutMs = 30000);

#endif
