#ifndef TALLYVOLT_HELP_H
#define TALLYVOLT_HELP_H

// The help that the build put into the program, the section of the other
// system left out.

// Shows it on the console and waits for a key, as the command
// interpreter's pause does: an unknown option.
void showHelp();
// The same on the error stream, for a run whose standard output is kept
// for its lines (--json, --quiet).
void showHelpOnErrorStream();

// Writes it to standard output, without waiting: --help. False when it
// could not be written.
bool printHelp();

#endif
