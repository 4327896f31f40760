// dt9062sim: plays one or more multimeters (DT9062, FS9922 and ES51922
// meters) on pseudo-terminals, for the tests, the demo and anyone without a
// meter at hand. Its options and script syntax are in simUsage()
// (dt9062sim --help).
//
// Bytes leave at the pace of the meter's line (2400 baud: about 4.2 ms
// each; the ES51922's 19200 baud: about 0.5 ms), each as it comes unless
// --chunk, --burst or --jitter hand them on as adapters and servers do. A real
// port receives nothing while no program holds it open; so until a program
// opens the pseudo-terminal exclusively (TIOCEXCL, as tallyvolt does), the
// bytes left unread for more than a few frames are thrown away at a frame's
// start. Should a holder
// stop reading until the buffer is full, what waits unread is thrown away
// as well, as a UART overrun would; the simulator never blocks.

#include "simoptions.h"
#include "simport.h"

#include <poll.h>
#include <signal.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

volatile sig_atomic_t bQuit = 0;
volatile sig_atomic_t bToggleSilence = 0;

void onQuit(int) { bQuit = 1; }
void onToggle(int) { bToggleSilence = 1; }

double monotonicSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The signals are let through only while waiting, so none can slip in
// between a check of the flags and the wait.
bool catchSignals(sigset_t& waitMask)
{
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int iSignal : {SIGTERM, SIGINT, SIGHUP, SIGUSR1})
        sigaddset(&blocked, iSignal);
    if (sigprocmask(SIG_BLOCK, &blocked, &waitMask) != 0)
        return false;
    struct sigaction quit {};
    quit.sa_handler = onQuit;
    struct sigaction toggle {};
    toggle.sa_handler = onToggle;
    signal(SIGPIPE, SIG_IGN);
    return sigaction(SIGTERM, &quit, nullptr) == 0 && sigaction(SIGINT, &quit, nullptr) == 0
           && sigaction(SIGHUP, &quit, nullptr) == 0 && sigaction(SIGUSR1, &toggle, nullptr) == 0;
}

void waitUntil(double tDeadline, const sigset_t& waitMask)
{
    double dWait = tDeadline - monotonicSeconds();
    if (dWait <= 0)
        return;
    timespec ts{};
    if (std::isfinite(dWait)) {
        ts.tv_sec = static_cast<time_t>(dWait);
        ts.tv_nsec = static_cast<long>((dWait - static_cast<double>(ts.tv_sec)) * 1e9);
    }
    // An interruption by a signal is what ends the wait early.
    ppoll(nullptr, 0, std::isfinite(dWait) ? &ts : nullptr, &waitMask);
}

int run(const SimOptions& options, std::vector<SimPort>& ports, const sigset_t& waitMask,
        std::FILE* pSent)
{
    const double tStart = monotonicSeconds();
    const double tEnd = options.dDuration > 0 ? tStart + options.dDuration : INFINITY;
    double tSilent = options.dSilentAfter >= 0 ? tStart + options.dSilentAfter : INFINITY;
    bool bSilent = false;
    for (std::size_t i = 0; i < ports.size(); ++i) {
        double dPhase = options.bSpread ? options.periodOf(ports[i].kind()) * static_cast<double>(i)
                                              / static_cast<double>(ports.size())
                                        : 0.0;
        ports[i].start(tStart + dPhase);
    }

    while (!bQuit) {
        double tNow = monotonicSeconds();
        if (tNow >= tEnd)
            break;
        if (tNow >= tSilent) {
            bSilent = true;
            tSilent = INFINITY;
        }
        if (bToggleSilence) {
            bToggleSilence = 0;
            bSilent = !bSilent;
        }
        double tNext = std::fmin(tEnd, tSilent);
        for (SimPort& port : ports) {
            if (!port.send(tNow, tNow - tStart, !bSilent, options, pSent)) {
                std::perror(("dt9062sim: write to " + port.device()).c_str());
                return 1;
            }
            tNext = std::fmin(tNext, port.nextEvent(!bSilent));
        }
        // Many meters with spread phases would wake the simulator for
        // nearly every byte; a byte up to a millisecond late is still on
        // time for any reader.
        waitUntil(std::fmax(tNext, tNow + 0.001), waitMask);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    SimOptions options;
    std::string sError;
    if (!parseSimOptions(argc, argv, options, sError)) {
        std::fprintf(stderr, "dt9062sim: %s\n(dt9062sim --help shows the options)\n", sError.c_str());
        return 2;
    }
    if (options.bHelp) {
        std::fputs(simUsage(), stdout);
        return 0;
    }

    sigset_t waitMask;
    if (!catchSignals(waitMask)) {
        std::perror("dt9062sim: set up signals");
        return 1;
    }

    // The folder is made as "mkdir -p" would; it stays, as a folder the
    // user named.
    if (!options.sLinkDir.empty()) {
        std::error_code error;
        std::filesystem::create_directories(options.sLinkDir, error);
        if (error) {
            std::fprintf(stderr, "dt9062sim: create %s: %s\n", options.sLinkDir.c_str(),
                         error.message().c_str());
            return 1;
        }
    }

    std::vector<SimPort> ports;
    ports.reserve(options.meters.size());
    int iStatus = 0;
    for (const SimMeter& meter : options.meters) {
        ports.emplace_back(meter, options.handover);
        if (!ports.back().open(options.sLinkDir, sError)) {
            std::fprintf(stderr, "dt9062sim: %s\n", sError.c_str());
            iStatus = 1;
            break;
        }
        std::printf("com%d %s\n", meter.iPort, ports.back().device().c_str());
    }
    std::FILE* pSent = nullptr;
    if (iStatus == 0 && !options.sSentLog.empty()) {
        pSent = std::fopen(options.sSentLog.c_str(), "w");
        if (!pSent) {
            std::perror(("dt9062sim: " + options.sSentLog).c_str());
            iStatus = 1;
        }
    }
    if (iStatus == 0) {
        std::puts("ready");
        std::fflush(stdout);
        iStatus = run(options, ports, waitMask, pSent);
    }
    if (pSent)
        std::fclose(pSent);
    // Each port removes its link and closes its device as it goes.
    ports.clear();
    return iStatus;
}
