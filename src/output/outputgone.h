#ifndef TALLYVOLT_OUTPUTGONE_H
#define TALLYVOLT_OUTPUTGONE_H

#include <ostream>

// Standard output's reader can go away while the run goes on (a pipe into
// a program that has ended). SIGPIPE then ends the run; but a parent that
// ignores SIGPIPE (a service manager, some programs that start others)
// passes that on, and every write fails with EPIPE instead. The run must
// end then as well, not measure into nowhere.

// Called right after a write to standard output, on the writing thread
// (errno is that thread's): notes a write that failed because the reader
// is gone, and wakes the loop's wait, so that it sees it at once. Nothing
// when a stop signal came with it: that ends the run its own way.
void noteOutputWrite(const std::ostream& out);
// The same for a write by the system's own call that failed with iError
// (an errno value).
void noteOutputFailure(int iError);
// True once a write to standard output found its reader gone.
bool outputGone();

#endif
