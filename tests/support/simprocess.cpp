/*
 * Runs dt9062sim as a child process, reads its standard output through a pipe and sees that it
 * ends. The constructor starts it, waitReady reads the port lines, and waitEnd collects the exit
 * status. A positive pid means a child not yet waited for; waitEnd then sets it to -1, so no later
 * signal can hit a process that reuses the number.
 */
#include "simprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

std::vector<std::string> withLink(const std::string& sLinkDir, const std::vector<std::string>& args)
{
    std::vector<std::string> all{"--link", sLinkDir};
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

}  // namespace

SimProcess::SimProcess(const std::vector<std::string>& args)
{
    std::vector<std::string> argStrings{DT9062SIM_BIN};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into argStrings, which must not change before execv.
    for (std::string& s : argStrings)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    int fds[2];
    // Both ends close at execv, but the copy dup2 makes as descriptor 1 stays open.
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
    // Taken before the fork, so the child can notice a parent that died before prctl took effect.
    const pid_t parent = getpid();
    pid = fork();
    if (pid == 0) {
        // The simulator runs until a signal: should this test die without
        // its destructors, the simulator must not outlive it.
        if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent)
            _exit(126);
        dup2(fds[1], 1);
        execv(DT9062SIM_BIN, argv.data());
        _exit(127);
    }
    // With this end left open, read would never report the end of output.
    close(fds[1]);
    iOutput = fds[0];
    if (pid < 0) {
        // close may overwrite errno.
        const int iError = errno;
        close(iOutput);
        throw std::runtime_error(std::string("fork: ") + std::strerror(iError));
    }
}

SimProcess::~SimProcess()
{
    // A simulator that does not end on SIGTERM must not hold up the test.
    if (pid > 0 && stop() == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (iOutput >= 0)
        close(iOutput);
}

std::map<int, std::string> SimProcess::waitReady()
{
    std::map<int, std::string> devices;
    std::string sSaid;
    std::string sLine;
    pollfd pfd{iOutput, POLLIN, 0};
    // The 5 seconds apply to each byte, not to the whole wait.
    while (poll(&pfd, 1, 5000) > 0) {
        char c;
        if (read(iOutput, &c, 1) != 1)
            break;
        sSaid += c;
        if (c != '\n') {
            sLine += c;
            continue;
        }
        if (sLine == "ready")
            return devices;
        int iPort = 0;
        char sDevice[256];
        if (std::sscanf(sLine.c_str(), "com%d %255s", &iPort, sDevice) == 2)
            devices[iPort] = sDevice;
        sLine.clear();
    }
    throw std::runtime_error("dt9062sim did not get ready: " + sSaid);
}

void SimProcess::signal(int iSignal)
{
    if (pid > 0)
        kill(pid, iSignal);
}

int SimProcess::waitExit()
{
    return waitEnd(500);
}

int SimProcess::stop()
{
    signal(SIGTERM);
    return waitEnd(200);
}

// Tries 10 ms apart; -1 also when the simulator was waited for before.
int SimProcess::waitEnd(int iTries)
{
    for (int i = 0; pid > 0 && i < iTries; ++i) {
        int iStatus = 0;
        if (waitpid(pid, &iStatus, WNOHANG) == pid) {
            pid = -1;
            // A signal's number is added to 128: SIGKILL, 9, gives 137.
            return WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : 128 + WTERMSIG(iStatus);
        }
        usleep(10000);
    }
    return -1;
}

MeterSim::MeterSim(const std::string& sLinkDir, const std::vector<std::string>& args)
    : SimProcess(withLink(sLinkDir, args))
{
    // If this throws, the finished base class is still destroyed, which ends the simulator.
    waitReady();
}

void MeterSim::toggleSilence()
{
    // Signals do not queue, so two calls in quick succession may act as one.
    signal(SIGUSR1);
}
