/*
 * Drives the timed part of a run and gathers what was seen of it. Each pass of the loop brings
 * about the events that are due, samples the costs, then waits for output; the first data line
 * sets t0, from which the measured time and the events count. The steps share seen, in which a
 * time below 0 means not happened yet. Output passes through sPartial, which holds an unfinished
 * line between reads. run() moves seen out at the end, so it serves for one call.
 */
#include "measurement.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>

#include "datalines.h"
#include "support.h"

namespace {

// The one page the pipe holds while the output is not read
// (SpawnSpec::iOutPipeSize), less room for a line: full when it cannot
// take one more.
constexpr int CONSOLE_PIPE_SIZE = 4096;
constexpr int LONGEST_LINE = 256;

}  // namespace

Measurement::Measurement(const Settings& s, Child& tallyvolt, MeterSimulators& meters, Floor* pFloor)
    : s(s), tallyvolt(tallyvolt), meters(meters), pFloor(pFloor), account(tallyvolt.pid())
{
}

Observation Measurement::run()
{
    const double tLaunch = now();
    // Holds only until t0 is set; 100 meters get 60 + 50 = 110 s.
    const double tGiveUp = tLaunch + 60 + s.nMeters * 0.5;
    for (;;) {
        const double tNow = now();
        if (seen.t0 < 0 && tNow > tGiveUp)
            fail("no data line within " + std::to_string(tGiveUp - tLaunch) + " s:\n" + seen.sErr);
        if (seen.t0 >= 0 && tNow >= seen.t0 + s.dSeconds)
            break;
        bringAboutEvents(tNow);
        sample(tNow);
        waitAndRead();
        if (seen.bEnded)
            break;
    }
    endTallyvolt();
    return std::move(seen);
}

bool Measurement::readingStopped() const
{
    return seen.tReadingStopped >= 0 && seen.tReadingResumed < 0;
}

void Measurement::bringAboutEvents(double tNow)
{
    if (seen.t0 < 0)
        return;
    const double tIn = tNow - seen.t0;
    if (seen.tHangUp < 0 && s.dHangUpAfter >= 0 && tIn >= s.dHangUpAfter) {
        // Sampled before the cables go, so these totals cover only the time before the pull.
        seen.atHangUp = account.sample();
        seen.tHangUp = now();
        meters.unplug();
    }
    if (s.stopProgram.asked()) {
        if (seen.tProgramStopped < 0 && tIn >= s.stopProgram.dAfter) {
            kill(tallyvolt.pid(), SIGSTOP);
            seen.tProgramStopped = now();
        } else if (seen.tProgramStopped >= 0 && seen.tProgramContinued < 0 &&
                   tNow >= seen.tProgramStopped + s.stopProgram.dFor) {
            // Noted before the signal, so no line written after the continue can have been read at
            // an earlier time; the analysis sorts lines by this moment.
            seen.tProgramContinued = now();
            kill(tallyvolt.pid(), SIGCONT);
        }
    }
    if (s.stopReading.asked()) {
        if (seen.tReadingStopped < 0 && tIn >= s.stopReading.dAfter)
            seen.tReadingStopped = tNow;
        else if (readingStopped() && tNow >= seen.tReadingStopped + s.stopReading.dFor)
            seen.tReadingResumed = tNow;
    }
    if (readingStopped())
        watchStoppedConsole(tNow);
}

// The stop is real only once tallyvolt's writes wait: the pipe is full.
void Measurement::watchStoppedConsole(double tNow)
{
    int nQueued = 0;
    // FIONREAD gives the bytes waiting in the pipe; more than 4096 - 256 = 3840 counts as full,
    // and only the first such moment is kept.
    if (seen.tConsoleFull < 0 && ioctl(tallyvolt.out(), FIONREAD, &nQueued) == 0 &&
        nQueued > CONSOLE_PIPE_SIZE - LONGEST_LINE)
        seen.tConsoleFull = tNow;
}

void Measurement::sample(double tNow)
{
    if (tNow < tNextSample)
        return;
    // Reading every thread's files costs meterload; with hundreds of
    // threads less often. The CPU waits that matter last a second.
    account.sample();
    // Even 0.5 s puts several samples into the two-second stretches in which the analysis looks
    // for CPU waits.
    tNextSample = tNow + (s.nMeters > 30 ? 0.5 : 0.1);
    if (seen.t0 >= 0 && tNow >= tNextRss) {
        seen.rss.emplace_back(tNow - seen.t0, statusKb(tallyvolt.pid(), "VmRSS"));
        tNextRss = tNow + 1;
    }
}

void Measurement::waitAndRead()
{
    const bool bReadOut = !readingStopped();
    // poll ignores a negative descriptor, so while reading is stopped the output stays in the pipe
    // and fills it; standard error is still read.
    pollfd pfds[2] = {{tallyvolt.err(), POLLIN, 0}, {bReadOut ? tallyvolt.out() : -1, POLLIN, 0}};
    // The 100 ms limit keeps events and samples coming when nothing is written.
    poll(pfds, 2, 100);
    if (pfds[0].revents)
        readInto(tallyvolt.err(), seen.sErr);
    if (!pfds[1].revents)
        return;
    const bool bRead = readInto(tallyvolt.out(), sPartial);
    const double tRead = now();
    // The output has ended and tallyvolt is taken to have ended with it: the totals and the peak
    // come from the rusage of the reaped child.
    if (!bRead) {
        rusage usage{};
        seen.iStatus = tallyvolt.reap(&usage);
        seen.atEnd = TaskAccount::ofUsage(usage);
        seen.iPeakKb = usage.ru_maxrss;
        if (pFloor)
            seen.floorAtEnd = pFloor->sample();
        seen.bEnded = true;
        seen.tEnded = tRead;
        return;
    }
    takeLines(tRead);
}

void Measurement::takeLines(double tRead)
{
    size_t iEnd;
    // One read may bring several lines or part of one: "a\nb" yields "a" and leaves "b" for the
    // next read. Lines completed by the same read share its time.
    while ((iEnd = sPartial.find('\n')) != std::string::npos) {
        seen.lines.push_back({tRead, sPartial.substr(0, iEnd)});
        sPartial.erase(0, iEnd + 1);
        DataLine line;
        if (seen.t0 < 0 && parseDataLine(seen.lines.back().sText, line))
            noteFirstDataLine(tRead);
    }
}

void Measurement::noteFirstDataLine(double tRead)
{
    seen.t0 = tRead;
    seen.atStart = account.sample();
    if (pFloor)
        seen.floorAtStart = pFloor->sample();
}

// The lines still on their way after the measured time count for the
// analysis, not for the figures.
void Measurement::endTallyvolt()
{
    seen.tStop = now();
    if (!seen.bEnded) {
        // Taken before the signals below, so the cost of shutting down stays out of the figures.
        seen.atEnd = account.sample();
        seen.iPeakKb = statusKb(tallyvolt.pid(), "VmHWM");
        if (pFloor)
            seen.floorAtEnd = pFloor->sample();
        // A process still stopped would not act on SIGTERM until continued.
        kill(tallyvolt.pid(), SIGCONT);
        kill(tallyvolt.pid(), SIGTERM);
        // Read to the end before reaping, even if reading was stopped: a tallyvolt waiting on a
        // full pipe could not finish otherwise.
        while (readInto(tallyvolt.out(), sPartial))
            takeLines(now());
        seen.iStatus = tallyvolt.reap();
    }
    while (readInto(tallyvolt.err(), seen.sErr)) {
    }
    seen.threadWaits = account.waitsPerThread();
}
