#ifndef TALLYVOLT_HELP_H
#define TALLYVOLT_HELP_H

// Shows "tallyvolthelp.txt" on the console and waits for a key (Windows:
// "type" and "pause" through the command interpreter). The file is looked
// for in the current directory and beside the program, and on Linux also
// in the data folder of an installation.
void showHelp();

// Copies the same file to standard output, without waiting: --help. False,
// with a message on the error stream, when there is no help file.
bool printHelp();

#endif
