#ifndef TALLYVOLT_HELP_H
#define TALLYVOLT_HELP_H

// Shows "tallyvolthelp.txt" from the current directory on the console and
// waits for a key (Windows: "type" and "pause" through the command
// interpreter; Linux falls back to the data directory and the program's
// own directory).
void showHelp();

#endif
