#include "keyboard.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>

#include "eintr.h"

// A console program polls the console, not standard input: with the input
// redirected, a key press must still end the run. /dev/tty is the
// controlling terminal whatever the standard streams are.
//
// The terminal is switched to non-canonical mode without echo so that a
// single key is visible to poll() at once (canonical mode holds a line
// until Enter) and does not scribble over the data lines. ISIG stays on,
// so Ctrl+C still ends the run through SIGINT.

namespace {

// SIGPIPE: standard output's reader went away (a pipe into head), so the
// run ends as on SIGTERM instead of dying with the terminal left in
// polling mode and the log cut. SIGQUIT (Ctrl+\) likewise.
const int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT};

// How often a run in the background asks whether it has been brought to
// the foreground: fg sends no SIGCONT to a job that is running.
constexpr std::chrono::milliseconds FOREGROUND_CHECK{100};

int iTty = -1;
termios tSaved{};
bool bSaved = false;      // tSaved holds the settings found before the change
bool bApplied = false;    // the terminal is in polling mode
bool bForeground = false; // as last seen: the run's process group owns the terminal
std::chrono::steady_clock::time_point tNextForegroundCheck;
bool bHandlers = false;

// Set by the signal handlers, which run on whichever thread the signal
// lands in, and read by the main thread: atomics, lock-free and so safe in
// a handler.
std::atomic<int> iStopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler sets it");
// The pipe that wakes waitForInput: written by other threads and by the
// signal handlers, so that a signal ends the wait even when it lands in
// another thread than the waiting one.
int iWakeRead = -1;
std::atomic<int> iWakeWrite{-1};

void makeWakePipe()
{
    static const bool bMade = [] {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
            return false;
        iWakeRead = fds[0];
        iWakeWrite = fds[1];
        return true;
    }();
    (void)bMade;
}
std::atomic<bool> bContinued{false};  // for the terminal's settings
std::atomic<bool> bResumed{false};    // for the loop
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler sets it");

extern "C" void onStopSignal(int sig)
{
    // The first signal is the one that counts.
    int iNone = 0;
    iStopSignal.compare_exchange_strong(iNone, sig);
    wakeInputWait();
}

extern "C" void onContinue(int)
{
    bContinued = true;
    bResumed = true;
    wakeInputWait();
}

// A process of a background job that changes the terminal's settings is
// stopped by SIGTTOU, and the settings are the foreground job's business.
bool inForeground()
{
    return tcgetpgrp(iTty) == getpgrp();
}

// Only for a run in the foreground.
void applyPollingMode()
{
    termios tPolling{};
    if (tcgetattr(iTty, &tPolling) != 0)
        return;
    if (!bSaved) {
        tSaved = tPolling;
        bSaved = true;
    }
    tPolling.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    tPolling.c_lflag |= ISIG;
    tPolling.c_cc[VMIN] = 1;
    tPolling.c_cc[VTIME] = 0;
    // TCSANOW, not TCSAFLUSH: a key typed during start-up must stay.
    if (retryEintr([&] { return tcsetattr(iTty, TCSANOW, &tPolling); }) == 0)
        bApplied = true;
}

// Takes the terminal into polling mode whenever the run has come to the
// foreground, and after a stop (bAfterStop), where the shell may have put
// back its own settings.
void noteForeground(bool bAfterStop)
{
    const bool bNow = inForeground();
    if (bNow && (bAfterStop || !bForeground))
        applyPollingMode();
    bForeground = bNow;
    tNextForegroundCheck = std::chrono::steady_clock::now() + FOREGROUND_CHECK;
}

// In the foreground nothing needs asking: a job leaves it only by being
// stopped, and its return brings SIGCONT.
bool foregroundCheckDue()
{
    return !bForeground && std::chrono::steady_clock::now() >= tNextForegroundCheck;
}

void installHandlers()
{
    makeWakePipe();
    // No SA_RESTART: a signal must end a blocking wait, so that the run
    // stops at the next pass instead of after the next byte.
    struct sigaction sa {};
    // The handler of one stop signal is not interrupted by another, so
    // the first one stays the one recorded.
    sigemptyset(&sa.sa_mask);
    for (int sig : STOP_SIGNALS)
        sigaddset(&sa.sa_mask, sig);
    sa.sa_flags = 0;
    sa.sa_handler = onStopSignal;
    for (int sig : STOP_SIGNALS) {
        // A signal ignored from the start stays ignored: nohup relies on
        // it for SIGHUP, and a shell for SIGINT of a job started with &.
        struct sigaction saOld {};
        if (sigaction(sig, nullptr, &saOld) == 0 && saOld.sa_handler == SIG_IGN)
            continue;
        sigaction(sig, &sa, nullptr);
    }
    sa.sa_handler = onContinue;
    sigaction(SIGCONT, &sa, nullptr);
    bHandlers = true;
}

// What a wait for a key may wait on: the console while a key can end the
// run (/dev/tty, with the run in the foreground), else -1. Asked anew
// before every wait: in the background a key waiting there is the shell's
// and would wake the wait for ever. A run brought to the foreground is
// noticed by keyPressed().
int consoleInputFd()
{
    return bForeground ? iTty : -1;
}

}  // namespace

void consoleInputBegin()
{
    if (!bHandlers)
        installHandlers();
    if (iTty >= 0)
        return;
    // Without a controlling terminal (a service, a cron job) the open fails
    // and no key ever arrives; the run then ends by a signal.
    iTty = retryEintr([] { return ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC); });
    bForeground = false;
    if (iTty >= 0)
        noteForeground(false);
}

void consoleInputEnd()
{
    if (iTty < 0)
        return;
    // Stopped and sent to the background, the job no longer owns the
    // terminal, and the shell has put back its own settings already.
    if (bApplied && bSaved && inForeground())
        retryEintr([] { return tcsetattr(iTty, TCSANOW, &tSaved); });
    bApplied = false;
    bSaved = false;
    bForeground = false;
    ::close(iTty);
    iTty = -1;
}

bool keyPressed()
{
    if (iTty < 0)
        return false;
    if (bContinued || foregroundCheckDue()) {
        // After Ctrl+Z and fg a shell may hand the terminal back in its own
        // settings; a job started with & and brought back with fg gets it
        // without a signal.
        const bool bAfterStop = bContinued.exchange(false);
        noteForeground(bAfterStop);
    }
    // Keys typed while the job runs in the background are meant for the
    // shell.
    if (!bForeground)
        return false;
    // In the foreground a pass costs one system call, which is what a
    // meter at its usual few frames a second spends most of its time on.
    pollfd pfd{iTty, POLLIN, 0};
    // A signal here just means no key yet: the caller checks stopSignal().
    if (::poll(&pfd, 1, 0) <= 0)
        return false;
    if ((pfd.revents & POLLIN) == 0) {
        // A terminal hung up would wake every wait on it: left alone until
        // the foreground check finds it owned again.
        if (pfd.revents & (POLLHUP | POLLERR | POLLNVAL))
            bForeground = false;
        return false;
    }
    // Someone else may have been given the terminal without a stop.
    if (!inForeground()) {
        bForeground = false;
        return false;
    }
    // The key is taken, or the shell would find it on its next prompt. A
    // key that sends a sequence (an arrow, F1) arrives as one burst and
    // goes with it. With VMIN 1 the read returns what is there.
    char sKeys[64];
    retryEintr([&] { return ::read(iTty, sKeys, sizeof sKeys); });
    return true;
}

void waitForInput(int iTimeoutMs)
{
    makeWakePipe();
    // In the background the terminal is left out: keys typed there are the
    // shell's and would keep it readable for ever. Whether the run has come
    // to the foreground is asked by keyPressed, so the wait is short then.
    const int iKeys = consoleInputFd();
    if (iTty >= 0 && iKeys < 0)
        iTimeoutMs = std::min(iTimeoutMs, static_cast<int>(FOREGROUND_CHECK.count()));
    pollfd pfd[2] = {{iWakeRead, POLLIN, 0}, {iKeys, POLLIN, 0}};
    ::poll(pfd, iKeys >= 0 ? 2 : 1, iTimeoutMs);
    char sDrain[64];
    while (::read(iWakeRead, sDrain, sizeof sDrain) > 0) {
    }
}

void wakeInputWait()
{
    const int iFd = iWakeWrite;
    if (iFd < 0)
        return;
    const int iErrno = errno;
    const char c = 1;
    // A full pipe wakes the waiter just as well.
    (void)!::write(iFd, &c, 1);
    errno = iErrno;
}

void consoleInputDiscard()
{
    // A job in the background must not take the shell's typing away.
    if (iTty >= 0 && inForeground())
        tcflush(iTty, TCIFLUSH);
}

bool takeResumed()
{
    return bResumed.exchange(false);
}

int stopSignal()
{
    return iStopSignal;
}

void endBySignal(int sig)
{
    consoleInputEnd();
    // Dying by a signal skips the flush of the standard streams at exit.
    std::cout.flush();
    std::cerr.flush();
    std::signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(sig);
    // Only reached for a signal whose default action is not to terminate.
    std::_Exit(128 + sig);
}
