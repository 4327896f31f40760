#ifndef METERLOAD_PROCESS_H
#define METERLOAD_PROCESS_H

#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support.h"

// How a child is started. Its environment is only TALLYVOLT_PORTS (empty:
// a folder that is not there), LC_ALL=C and TZ=UTC, so that no run of
// tallyvolt can ever reach a real serial device.
struct SpawnSpec {
    std::vector<std::string> args;  // args[0]: the program's path
    std::string sWorkDir;
    std::string sPortDir;
    // Standard output to a pipe the parent reads, else to /dev/null.
    bool bTakeOut = true;
    // With a size, the output pipe holds only that much (at least a page):
    // a reader that stops reading then holds the writer up soon.
    int iOutPipeSize = 0;
    bool bTakeErr = false;
    // The slave of a pseudo-terminal: the child's controlling terminal and
    // standard input, as in a terminal window.
    int iConsole = -1;
    // Otherwise this descriptor as standard input (else /dev/null).
    int iInput = -1;
};

// A child process, in a session of its own, ended (SIGTERM) and waited for
// with its owner. Should meterload die, the child gets SIGTERM too.
class Child {
public:
    Child() = default;
    explicit Child(const SpawnSpec& spec);
    ~Child() { stop(); }
    Child(Child&& other) noexcept;
    Child& operator=(Child&& other) noexcept;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return iPid; }
    bool running() const { return iPid > 0; }
    int out() const { return outPipe.get(); }
    int err() const { return errPipe.get(); }

    // Runs fn in a forked copy of this process, which ends when it returns.
    template <typename Fn>
    static Child runFunction(Fn fn);

    // Waits for the child to read "ready" (dt9062sim does, once its meters
    // are up); fails after 10 s.
    void waitReady();
    // SIGTERM (after SIGCONT, should it be stopped) and the wait; the exit
    // status as wait4 gives it.
    int stop(rusage* pUsage = nullptr);
    // The wait for a child that has ended by itself.
    int reap(rusage* pUsage = nullptr);

private:
    static pid_t forkChild();

    pid_t iPid = -1;
    Fd outPipe;
    Fd errPipe;
};

template <typename Fn>
Child Child::runFunction(Fn fn)
{
    Child child;
    child.iPid = forkChild();
    if (child.iPid == 0) {
        fn();
        _exit(0);
    }
    return child;
}

// Reads what is there of a descriptor into sTo: false at its end or error.
bool readInto(int iFd, std::string& sTo);

#endif
