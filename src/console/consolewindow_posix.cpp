#include "consolewindow.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iostream>
#include <iterator>

#include "eintr.h"
#include "keyboard.h"

// The key is awaited on the terminal itself (/dev/tty), whatever standard
// input is.

namespace {

const int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t iPauseSignal = 0;

extern "C" void onPauseSignal(int sig)
{
    if (iPauseSignal == 0)
        iPauseSignal = sig;
}

// The help may come before the run has its own signal handlers. A signal
// that would end the program then must not leave the terminal without
// echo: it is caught, and raised again once the terminal is restored.
//
// While this object lives the stop signals are blocked except inside
// waitFor(), so that one arriving between a check and the wait cannot be
// missed and leave the wait hanging.
class PauseSignals {
public:
    PauseSignals()
    {
        struct sigaction sa {};
        sigemptyset(&sa.sa_mask);
        sa.sa_handler = onPauseSignal;  // no SA_RESTART: the wait must end
        sigset_t stopSet;
        sigemptyset(&stopSet);
        for (size_t i = 0; i < std::size(STOP_SIGNALS); ++i) {
            sigaction(STOP_SIGNALS[i], nullptr, &saOld[i]);
            bOwn[i] = saOld[i].sa_handler == SIG_DFL;
            if (bOwn[i])
                sigaction(STOP_SIGNALS[i], &sa, nullptr);
            sigaddset(&stopSet, STOP_SIGNALS[i]);
        }
        sigprocmask(SIG_BLOCK, &stopSet, &maskOld);
    }
    ~PauseSignals()
    {
        // A signal still pending reaches onPauseSignal before the old
        // disposition is back.
        sigprocmask(SIG_SETMASK, &maskOld, nullptr);
        for (size_t i = 0; i < std::size(STOP_SIGNALS); ++i) {
            if (bOwn[i])
                sigaction(STOP_SIGNALS[i], &saOld[i], nullptr);
        }
        if (iPauseSignal != 0)
            std::raise(iPauseSignal);
    }
    PauseSignals(const PauseSignals&) = delete;
    PauseSignals& operator=(const PauseSignals&) = delete;

    bool stopRequested() const { return stopSignal() != 0 || iPauseSignal != 0; }
    // Waits until fd is readable or a signal arrives.
    int waitFor(pollfd& pfd) const { return ::ppoll(&pfd, 1, nullptr, &maskOld); }

private:
    struct sigaction saOld[std::size(STOP_SIGNALS)] {};
    bool bOwn[std::size(STOP_SIGNALS)] {};
    sigset_t maskOld{};
};

// Waits for one key on the terminal, as the Windows "pause" command does.
// Without a terminal of our own (none at all, or a job in the background)
// there is nobody to press it, and no prompt is shown.
void waitForKeyOnTerminal(std::ostream& out)
{
    int iTty = retryEintr([] { return ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC); });
    if (iTty < 0)
        return;
    termios tSaved{};
    if (tcgetpgrp(iTty) != getpgrp() || tcgetattr(iTty, &tSaved) != 0) {
        ::close(iTty);
        return;
    }
    PauseSignals pauseSignals;
    out << "Dr\x81" "cken Sie eine beliebige Taste . . ." << std::flush;
    termios tKey = tSaved;
    tKey.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    tKey.c_cc[VMIN] = 1;
    tKey.c_cc[VTIME] = 0;
    // A signal that ends the run ends the wait too.
    while (!pauseSignals.stopRequested()) {
        // Applied again after every interruption: a SIGCONT after Ctrl+Z
        // and fg may find the shell's settings on the terminal.
        retryEintr([&] { return tcsetattr(iTty, TCSANOW, &tKey); });
        pollfd pfd{iTty, POLLIN, 0};
        if (pauseSignals.waitFor(pfd) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // The key is taken, as "pause" takes it. A hang-up means the
        // terminal is gone.
        char cKey;
        if (pfd.revents & POLLIN)
            retryEintr([&] { return ::read(iTty, &cKey, 1); });
        break;
    }
    retryEintr([&] { return tcsetattr(iTty, TCSANOW, &tSaved); });
    ::close(iTty);
    out << '\n' << std::flush;
    // pauseSignals ends here, after the terminal is back.
}

}  // namespace

void pauseForKey(std::ostream& out)
{
    waitForKeyOnTerminal(out);
}

ConsoleWindow::ConsoleWindow() = default;

ConsoleWindow::~ConsoleWindow() = default;
