/*
 * Starts child processes with pipes on their output, and ends and reaps them. The constructor
 * makes the pipes first and forks after, because the child must inherit their write ends; the
 * child's side goes into execChild() and never comes back. A positive iPid means that there is a
 * process to signal and wait for, and reap() clears it.
 */
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace {

// O_CLOEXEC keeps these ends out of programs started later, which would otherwise hold the pipe
// open. The copies dup2() makes on 1 and 2 do not carry the flag.
void makePipe(Fd& readEnd, Fd& writeEnd)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        fail("pipe");
    readEnd.reset(fds[0]);
    writeEnd.reset(fds[1]);
}

[[noreturn]] void execChild(const SpawnSpec& spec, int iOut, int iErr)
{
    const int iNull = open("/dev/null", O_RDWR);
    // TIOCSCTTY needs a session leader without a terminal, which setsid() in forkChild() has made
    // of this process.
    if (spec.iConsole >= 0 && ioctl(spec.iConsole, TIOCSCTTY, 0) == 0)
        dup2(spec.iConsole, 0);
    else
        dup2(spec.iInput >= 0 ? spec.iInput : iNull, 0);
    dup2(iOut >= 0 ? iOut : iNull, 1);
    dup2(iErr >= 0 ? iErr : iNull, 2);
    // From here on a relative args[0] is looked up from sWorkDir.
    if (!spec.sWorkDir.empty() && chdir(spec.sWorkDir.c_str()) != 0)
        _exit(126);
    std::vector<char*> argv;
    for (const std::string& s : spec.args)
        argv.push_back(const_cast<char*>(s.c_str()));
    argv.push_back(nullptr);
    std::string sEnv = "TALLYVOLT_PORTS=" + spec.sPortDir;
    char* envp[] = {const_cast<char*>(sEnv.c_str()), const_cast<char*>("LC_ALL=C"),
                    const_cast<char*>("TZ=UTC"), nullptr};
    execve(argv[0], argv.data(), envp);
    // Reached only when execve() failed. _exit() leaves alone the stdio buffers copied from the
    // parent, which exit() would write a second time.
    _exit(127);
}

}  // namespace

// Returns in both processes, with 0 in the child. The death signal is set after the fork because a
// fork clears it; it stays set across an ordinary execve().
pid_t Child::forkChild()
{
    const pid_t iPid = ::fork();
    if (iPid < 0)
        fail("fork");
    if (iPid == 0) {
        setsid();
        prctl(PR_SET_PDEATHSIG, SIGTERM);
    }
    return iPid;
}

Child::Child(const SpawnSpec& spec)
{
    Fd outWrite, errWrite;
    if (spec.bTakeOut) {
        makePipe(outPipe, outWrite);
        if (spec.iOutPipeSize > 0 && fcntl(outPipe.get(), F_SETPIPE_SZ, spec.iOutPipeSize) < 0)
            fail("F_SETPIPE_SZ");
    }
    if (spec.bTakeErr)
        makePipe(errPipe, errWrite);
    iPid = forkChild();
    if (iPid == 0)
        execChild(spec, outWrite.get(), errWrite.get());
}

Child::Child(Child&& other) noexcept
    : iPid(other.iPid), outPipe(std::move(other.outPipe)), errPipe(std::move(other.errPipe))
{
    // Without this the destructor of the emptied object would end the child that has just moved.
    other.iPid = -1;
}

Child& Child::operator=(Child&& other) noexcept
{
    if (this != &other) {
        stop();
        iPid = other.iPid;
        other.iPid = -1;
        outPipe = std::move(other.outPipe);
        errPipe = std::move(other.errPipe);
    }
    return *this;
}

// The word may arrive in pieces, so the output is gathered until it is whole. Ten seconds without
// output, or the end of the pipe, make it fail.
void Child::waitReady()
{
    std::string sSaid;
    pollfd pfd{out(), POLLIN, 0};
    while (sSaid.find("ready\n") == std::string::npos) {
        if (poll(&pfd, 1, 10000) <= 0 || !readInto(out(), sSaid))
            fail("dt9062sim did not get ready: " + sSaid);
    }
}

int Child::stop(rusage* pUsage)
{
    // kill() with 0 or -1 would reach a whole process group or every process it may signal, so
    // those values must not get past here.
    if (iPid <= 0)
        return 0;
    // A stopped process does not act on SIGTERM until it is continued; without SIGCONT the wait
    // could last forever.
    kill(iPid, SIGCONT);
    kill(iPid, SIGTERM);
    return reap(pUsage);
}

int Child::reap(rusage* pUsage)
{
    int iStatus = 0;
    if (iPid <= 0)
        return 0;
    rusage usage{};
    while (wait4(iPid, &iStatus, 0, &usage) < 0 && errno == EINTR) {
    }
    if (pUsage)
        *pUsage = usage;
    // The system may give the number to another process once this one is reaped.
    iPid = -1;
    return iStatus;
}

// Makes a single read of at most 64 KiB, which waits if a blocking descriptor has nothing yet.
bool readInto(int iFd, std::string& sTo)
{
    char buf[65536];
    const ssize_t n = read(iFd, buf, sizeof buf);
    if (n <= 0)
        return false;
    sTo.append(buf, static_cast<size_t>(n));
    return true;
}
