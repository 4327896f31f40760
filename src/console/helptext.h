#ifndef TALLYVOLT_HELPTEXT_H
#define TALLYVOLT_HELPTEXT_H

#include <string>

// The help file as the build put it into the program, so that a program
// copied alone still has it: code page 850, as every console text.

// The whole file.
std::string helpFileText();
// The file as a user of systemName() reads it: without the section of the
// other system ("LINUX" on Windows, "WINDOWS" on Linux), from its heading
// up to the next one.
std::string helpText(const std::string& sSystemName);

#endif
