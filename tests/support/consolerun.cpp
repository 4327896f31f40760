/*
 * Runs a program on a pseudo-terminal, so that a test can type keys, collect what appears on the
 * console and inspect the terminal's settings. The constructor opens the terminal, notes its
 * settings and forks. The parent keeps both ends: keys and output go through the master, settings
 * and unread input through the slave. sOutput grows only while readConsole runs, which the waiting
 * methods call in turn. iStatus stays -1 until the child is reaped, and the destructor kills a
 * child still in that state.
 */
#include "consolerun.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace {

// Reports errno, so it must be called before anything else can overwrite it.
[[noreturn]] void fail(const std::string& action)
{
    throw std::runtime_error(action + ": " + std::strerror(errno));
}

using Clock = std::chrono::steady_clock;

// The user and group nobody of Debian; only system calls, so that a child
// of fork may call it.
constexpr uid_t NOBODY = 65534;

// The user changes last: without root's rights the two group calls would be refused.
bool dropToNobody()
{
    return setgroups(0, nullptr) == 0 && setgid(NOBODY) == 0 && setuid(NOBODY) == 0;
}

// Never negative, because poll takes a negative timeout as waiting without end.
int msLeft(Clock::time_point tEnd)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(tEnd - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

ConsoleRun::ConsoleRun(const ConsoleCommand& command, const std::vector<std::string>& args,
                       const std::string& sWorkDir, const std::string& sTypedAhead)
{
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    if (openpty(&iMaster, &iSlave, nullptr, nullptr, &size) != 0)
        fail("openpty");
    // The child keeps the terminal only as descriptors 0, 1 and 2, since copies made by dup2 do
    // not inherit this flag.
    fcntl(iMaster, F_SETFD, FD_CLOEXEC);
    fcntl(iSlave, F_SETFD, FD_CLOEXEC);
    termios tio{};
    if (tcgetattr(iSlave, &tio) != 0)
        fail("tcgetattr");
    // Without ONLCR the terminal does not turn a line feed into carriage return and line feed, so
    // sOutput holds what the program wrote.
    tio.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    // tBefore is read back after the change, so it holds the settings the program starts with.
    if (tcsetattr(iSlave, TCSANOW, &tio) != 0 || tcgetattr(iSlave, &tBefore) != 0)
        fail("tcsetattr");

    // Everything the child needs is made before fork: after it, only
    // async-signal-safe calls.
    std::vector<std::string> argStrings = command.words;
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<std::string> envStrings = command.env;
    const char* pStdoutFile = command.sStdoutFile.empty() ? nullptr : command.sStdoutFile.c_str();
    std::vector<char*> argv;
    // The pointers lead into the strings, so argStrings must not change from here on.
    for (std::string& s : argStrings)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    const bool bDrop = command.bUnprivileged && geteuid() == 0;
    // Typed before the child exists, the keys are already waiting when the program first reads.
    if (!sTypedAhead.empty())
        type(sTypedAhead);
    pid = fork();
    if (pid < 0)
        fail("fork");
    if (pid == 0) {
        // setsid comes first, because only a session leader can take the terminal as its
        // controlling one. That makes a typed Ctrl+C reach the program as a signal.
        if (setsid() < 0 || ioctl(iSlave, TIOCSCTTY, 0) != 0 || dup2(iSlave, 0) < 0
            || dup2(iSlave, 1) < 0 || dup2(iSlave, 2) < 0 || chdir(sWorkDir.c_str()) != 0)
            _exit(126);
        // Only standard output moves to the file. It is opened before the change of user, with the
        // caller's rights.
        if (pStdoutFile != nullptr) {
            int fd = open(pStdoutFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || dup2(fd, 1) < 0)
                _exit(126);
            close(fd);
        }
        // The exit statuses tell the failures apart: 125 for the change of user, 126 for the
        // setup, 127 for execve.
        if (bDrop && !dropToNobody())
            _exit(125);
        execve(command.sFile.c_str(), argv.data(), envp.data());
        _exit(127);
    }
}

// Until the child is reaped its pid cannot be given to another process, so kill reaches the right
// one.
ConsoleRun::~ConsoleRun()
{
    if (pid > 0 && iStatus == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    close(iMaster);
    close(iSlave);
}

// Waits once and appends at most 4096 bytes. A timeout or an interrupted poll just returns, and
// the callers' loops decide whether to go on.
void ConsoleRun::readConsole(int timeoutMs)
{
    pollfd pfd{iMaster, POLLIN, 0};
    if (poll(&pfd, 1, timeoutMs) <= 0 || !(pfd.revents & POLLIN))
        return;
    char buf[4096];
    ssize_t n = read(iMaster, buf, sizeof buf);
    if (n > 0)
        sOutput.append(buf, static_cast<size_t>(n));
}

bool ConsoleRun::waitFor(const std::string& text, int timeoutMs)
{
    return waitUntil([&](const std::string& out) { return out.find(text) != std::string::npos; },
                     timeoutMs);
}

// The condition is asked before the clock, so output already there succeeds even with a timeout of
// 0. It sees all output since the start, not just what is new.
bool ConsoleRun::waitUntil(const std::function<bool(const std::string&)>& done, int timeoutMs)
{
    const auto tEnd = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done(sOutput)) {
        if (msLeft(tEnd) == 0)
            return false;
        readConsole(msLeft(tEnd));
    }
    return true;
}

void ConsoleRun::type(const std::string& keys)
{
    if (write(iMaster, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
        fail("type on the console");
}

void ConsoleRun::signal(int sig)
{
    if (kill(pid, sig) != 0)
        fail("kill");
}

// Returns the raw wait status, to be taken apart with WIFEXITED and the like, or -1 when the time
// is up. The child then runs on, and a later call can wait again.
int ConsoleRun::waitExit(int timeoutMs)
{
    const auto tEnd = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (iStatus == -1) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            iStatus = status;
            break;
        }
        if (msLeft(tEnd) == 0)
            return -1;
        // Reading while waiting keeps the terminal's buffer from filling up, which would block the
        // program before its end.
        readConsole(20);
    }
    // The slave stays open here, so the master never reports the end:
    // what the program wrote last is whatever arrives promptly.
    size_t nBefore;
    // Ends with the first round that brings nothing new within 50 ms.
    do {
        nBefore = sOutput.size();
        readConsole(50);
    } while (sOutput.size() != nBefore);
    return iStatus;
}

termios ConsoleRun::settingsNow() const
{
    termios tio{};
    tcgetattr(iSlave, &tio);
    return tio;
}

// Takes the waiting keys out of the queue and leaves the terminal in the changed mode, so
// settingsNow must be called earlier to see the program's settings.
std::string ConsoleRun::unreadInput()
{
    // Canonical input shows nothing before a line end; switching it off
    // makes a single waiting key readable, and TCSANOW keeps it.
    termios tio = settingsNow();
    tio.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    // With both at 0, read returns 0 at once when nothing waits, which ends the loop.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    tcsetattr(iSlave, TCSANOW, &tio);
    std::string sInput;
    char buf[64];
    ssize_t n;
    while ((n = read(iSlave, buf, sizeof buf)) > 0)
        sInput.append(buf, static_cast<size_t>(n));
    return sInput;
}

void ConsoleRun::setSettings(const termios& tio)
{
    if (tcsetattr(iSlave, TCSANOW, &tio) != 0)
        fail("tcsetattr");
}

// Tries the change of user in a child, since a process that has given up root cannot take it back.
// sWhy is written only when the answer is false.
bool unprivilegedUser(const std::string& sProgram, std::string& sWhy)
{
    if (geteuid() != 0)
        return true;
    // Root passes every permission check: the program must become nobody,
    // which a container without the right to change users does not allow.
    const char* pProgram = sProgram.c_str();
    const pid_t child = fork();
    if (child < 0) {
        sWhy = "fork failed";
        return false;
    }
    if (child == 0) {
        if (!dropToNobody() || geteuid() != NOBODY)
            _exit(1);
        // A build tree in a folder closed to others cannot be run from.
        _exit(access(pProgram, X_OK) == 0 ? 0 : 2);
    }
    int iStatus = 0;
    if (waitpid(child, &iStatus, 0) != child || !WIFEXITED(iStatus)) {
        sWhy = "the trial child did not end normally";
        return false;
    }
    // The child reports 2 when it became nobody but may not execute the program, and 1 when the
    // change itself failed.
    switch (WEXITSTATUS(iStatus)) {
    case 0:
        return true;
    case 2:
        sWhy = "the user nobody may not run " + sProgram;
        return false;
    default:
        sWhy = "running as root, and a child cannot become the user nobody";
        return false;
    }
}

// Compares field by field, because memcmp over the whole struct would include padding.
bool sameSettings(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag
           && a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}
