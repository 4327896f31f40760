/*
 * Runs the simulator as a child with its standard output on a pipe, blocks until it reports ready,
 * then steers it by signals alone.
 */
#include "metersim.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

MeterSim::MeterSim(const std::string& sLinkDir, const std::vector<std::string>& args)
{
    std::vector<std::string> argStrings{"dt9062sim", "--link", sLinkDir};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers reach into argStrings, which must stay unchanged until execv.
    for (std::string& s : argStrings)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
    // Taken before the fork: if the parent dies before prctl takes effect, no signal comes, but
    // getppid differs.
    const pid_t parent = getpid();
    pid = fork();
    if (pid == 0) {
        // The simulator runs until a signal: should this test die without
        // its destructors, the simulator must not outlive it.
        if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent)
            _exit(126);
        // The copy on descriptor 1 lacks close-on-exec, so it alone survives execv.
        dup2(fds[1], 1);
        execv(DT9062SIM_BIN, argv.data());
        _exit(127);
    }
    // With this end left open, read would see no end of file when the simulator exits.
    close(fds[1]);
    iOutput = fds[0];
    if (pid < 0)
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));

    // "ready" comes once every link is in place.
    std::string sSaid;
    pollfd pfd{iOutput, POLLIN, 0};
    while (sSaid.find("ready\n") == std::string::npos) {
        char buf[256];
        // The 5 s limit each wait, not the whole start; a timeout counts as end of output.
        ssize_t n = poll(&pfd, 1, 5000) > 0 ? read(iOutput, buf, sizeof buf) : 0;
        if (n <= 0) {
            // A throwing constructor runs no destructor.
            stop();
            throw std::runtime_error("dt9062sim did not get ready: " + sSaid);
        }
        sSaid.append(buf, static_cast<size_t>(n));
    }
}

MeterSim::~MeterSim()
{
    stop();
}

void MeterSim::stop()
{
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        // Makes a second call harmless; kill with -1 would signal every process it may.
        pid = -1;
    }
    if (iOutput >= 0) {
        close(iOutput);
        iOutput = -1;
    }
}

void MeterSim::toggleSilence()
{
    kill(pid, SIGUSR1);
}
