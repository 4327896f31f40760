/*
 * Runs a program as a child process, gathers both of its output streams through pipes until they
 * close or the time is up, then reaps it and reports how it ended. Arguments and environment are
 * laid out before fork, so the child only redirects its streams, changes the folder and executes.
 * The parent reads both pipes in one poll loop, so a program that fills one while the other is
 * silent does not get stuck.
 */
#include "programrun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

extern char** environ;

ProgramRun runProgram(const std::vector<std::string>& args, const std::string& sWorkDir,
                      int timeoutMs)
{
    std::vector<std::string> argStrings = args;
    std::vector<char*> argv;
    for (std::string& s : argStrings)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    for (char** p = environ; *p != nullptr; ++p) {
        // An inherited LC_ALL is left out, so the child does not get two entries of that name.
        if (std::strncmp(*p, "LC_ALL=", 7) != 0)
            envStrings.emplace_back(*p);
    }
    envStrings.emplace_back("LC_ALL=C");
    std::vector<char*> envp;
    for (std::string& s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    int out[2];
    int err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        if (chdir(sWorkDir.c_str()) != 0)
            _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // While the parent held a write end, read would never report the end of the stream and the
    // loop would last until the timeout.
    close(out[1]);
    close(err[1]);
    if (pid < 0)
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));

    ProgramRun run;
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd pfds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* texts[2] = {&run.sOut, &run.sErr};
    int nOpen = 2;
    bool bKilled = false;
    while (nOpen > 0) {
        const auto msLeft = std::chrono::duration_cast<std::chrono::milliseconds>(
                                tEnd - std::chrono::steady_clock::now())
                                .count();
        if (msLeft <= 0) {
            kill(pid, SIGKILL);
            bKilled = true;
            break;
        }
        if (poll(pfds, 2, static_cast<int>(msLeft)) <= 0)
            continue;
        for (int k = 0; k < 2; ++k) {
            // poll skips a negative fd, so a closed stream stays in the array. A hangup alone also
            // sets revents; read then returns 0.
            if (pfds[k].fd < 0 || pfds[k].revents == 0)
                continue;
            char buf[4096];
            const ssize_t n = read(pfds[k].fd, buf, sizeof buf);
            if (n > 0) {
                texts[k]->append(buf, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(pfds[k].fd);
                pfds[k].fd = -1;
                --nOpen;
            }
        }
    }
    for (pollfd& pfd : pfds) {
        if (pfd.fd >= 0)
            close(pfd.fd);
    }
    int iWait = 0;
    waitpid(pid, &iWait, 0);
    // A failed chdir or execve shows up here as exit status 126 or 127.
    if (!bKilled && WIFEXITED(iWait))
        run.iStatus = WEXITSTATUS(iWait);
    return run;
}
