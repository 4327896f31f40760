/*
 * Prints what a run measured and decides whether it passed. report() lets figures() print first
 * and checks() judge after; some figures carry a check of their own, so a failure can appear among
 * them. Both clear the shared bGood, which checks() returns, and so the order matters: a failure
 * found after checks() would be missing from the result.
 */
#include "report.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "support.h"

namespace {

// Keeps references to the settings, the observation and the analysis, which must outlive it.
// dSpan, the seconds from the first data line to the end, divides the CPU figures.
class Report {
public:
    Report(const Settings& s, const Observation& seen, const Analysis& a)
        : s(s), seen(seen), a(a), dSpan(seen.span())
    {
    }

    void figures(const char* sFloorName);
    bool checks();

private:
    void heading();
    void frames();
    void cost(const char* sFloorName);
    void memory();
    void silence();
    void stoppedConsole();
    void stoppedProgram();
    void checkHangUp();
    void failed(const std::string& sWhat);

    const Settings& s;
    const Observation& seen;
    const Analysis& a;
    const double dSpan;
    // Goes from true to false and never back, so one failure decides the run.
    bool bGood = true;
};

void Report::figures(const char* sFloorName)
{
    heading();
    frames();
    cost(sFloorName);
    memory();
    if (s.bLog)
        std::printf("data lines on the console %d, in the log file %d\n", a.nDataLines, a.nLogLines);
    // These three also check what they print, and each returns at once when its option was not
    // given.
    silence();
    stoppedConsole();
    stoppedProgram();
}

void Report::heading()
{
    std::printf("meters %d, rate %s", s.nMeters, s.sRate.c_str());
    for (const auto& entry : s.meterRates)
        std::printf(", meter %d at %s", entry.first, entry.second.c_str());
    std::printf(", options");
    for (const std::string& sArg : s.tallyvoltArgs)
        std::printf(" %s", sArg.c_str());
    std::printf(", measured %.1f s from the first data line\n", dSpan);
    std::printf("data lines %d\n", a.nDataLines);
}

// The average per meter divides by nMeters, which parseSettings() keeps at 1 or more. Frames set
// apart by the analysis follow in lines of their own, printed only when there are some.
void Report::frames()
{
    std::printf("frames sent %ld (%.1f per meter), logged %ld (%.1f per meter), missed %ld%s\n",
                a.frames.nSent, static_cast<double>(a.frames.nSent) / s.nMeters, a.frames.nLogged,
                static_cast<double>(a.frames.nLogged) / s.nMeters, a.frames.nMissed,
                s.stopReading.asked() ? " (counted in the log file)" : "");
    // Meters at rates of their own: the average over them tells little.
    if (!s.meterRates.empty()) {
        std::printf("per meter sent / missed:");
        // Ports count from 1 and the vector from 0, so perMeter[0] is COM1.
        for (size_t j = 0; j < a.perMeter.size(); ++j)
            std::printf("%s COM%zu %ld / %ld", j > 0 ? "," : "", j + 1, a.perMeter[j].nSent,
                        a.perMeter[j].nMissed);
        std::printf("\n");
    }
    std::printf("spoilt frames logged %ld\n", a.nSpoiltLogged);
    if (a.atPull.n > 0)
        std::printf("not counted above: %ld frames on their way when their cable was pulled, "
                    "%ld of them logged\n", a.atPull.n, a.atPull.nLogged);
    if (a.heldUp.n > 0)
        std::printf("not counted above: %ld frames near a stretch in which a thread of tallyvolt "
                    "waited over a second for a CPU, %ld of them logged\n", a.heldUp.n,
                    a.heldUp.nLogged);
    if (a.whileStopped.n > 0)
        std::printf("not counted above: %ld frames sent around the stop of tallyvolt, %ld of them "
                    "logged\n", a.whileStopped.n, a.whileStopped.nLogged);
    // Unlike the three groups before, late frames stay in the totals; the line only tells how many
    // of them there were.
    if (a.late.n > 0)
        std::printf("counted above: %ld frames the machine held the simulator up in for over 10 ms, "
                    "%ld of them logged\n", a.late.n, a.late.nLogged);
    if (!a.delays.empty())
        std::printf("delay last byte -> line ms: median %.1f, p99 %.1f, max %.1f (%zu frames)\n",
                    percentile(a.delays, 0.5), percentile(a.delays, 0.99), percentile(a.delays, 1.0),
                    a.delays.size());
}

void Report::cost(const char* sFloorName)
{
    // The difference of two readings leaves out the CPU time used before the first data line. With
    // 0.6 s over a span of 60 s the line shows 1.00 % of a core and 0.6000 s a minute.
    const TaskTotals tv = seen.atEnd - seen.atStart;
    std::printf("tallyvolt CPU %.3f s = %.2f %% of a core = %.4f s a minute; peak memory %ld kB\n",
                tv.dCpu, 100 * tv.dCpu / dSpan, 60 * tv.dCpu / dSpan, seen.iPeakKb);
    // At least 1, so that a window without frames does not divide by zero.
    const double dFrames = static_cast<double>(std::max(a.nFramesInWindow, 1L));
    if (!s.bFloor) {
        std::printf("wake-ups per frame: tallyvolt %.2f (%ld context switches, %ld frames)\n",
                    static_cast<double>(tv.nSwitches) / dFrames, tv.nSwitches, a.nFramesInWindow);
        return;
    }
    const TaskTotals floor = seen.floorAtEnd - seen.floorAtStart;
    std::printf("%s CPU %.3f s = %.2f %% of a core = %.4f s a minute; tallyvolt / floor %.2f\n",
                sFloorName, floor.dCpu, 100 * floor.dCpu / dSpan, 60 * floor.dCpu / dSpan,
                tv.dCpu / floor.dCpu);
    std::printf("wake-ups per frame: tallyvolt %.2f, floor %.2f (context switches %ld and %ld, "
                "%ld frames)\n", static_cast<double>(tv.nSwitches) / dFrames,
                static_cast<double>(floor.nSwitches) / dFrames, tv.nSwitches, floor.nSwitches,
                a.nFramesInWindow);
}

void Report::memory()
{
    if (seen.rss.empty())
        return;
    // -1 stands for no sample at 60 s or later, and is printed as such for a shorter run.
    long iAt60 = -1, iMaxAfter60 = -1;
    for (const auto& r : seen.rss) {
        // The first sample at or after 60 s is the mark for the rest. With 5000 kB at 59.8 s, 5200
        // at 60.3 s and 5204 at 90 s, the mark is 5200 and the highest 5204.
        if (r.first >= 60 && iAt60 < 0)
            iAt60 = r.second;
        if (r.first >= 60)
            iMaxAfter60 = std::max(iMaxAfter60, r.second);
    }
    std::printf("resident kB: first %ld, at 60 s %ld, highest after 60 s %ld, last %ld\n",
                seen.rss.front().second, iAt60, iMaxAfter60, seen.rss.back().second);
    // There is no allowance: 4 kB above the mark fail, and so does a run too short to have a mark.
    if (s.bRequireFlatMemory && (iAt60 < 0 || iMaxAfter60 > iAt60))
        failed("resident memory grew after the first minute");
}

void Report::silence()
{
    if (s.nSilent <= 0)
        return;
    // The silent meters are the last ones: of 5 meters with 2 silent, 5 - 2 + 1 = 4 gives meters 4
    // to 5.
    std::printf("meters %d to %d silent from %.1f s after the first line; after that, of the others: "
                "frames sent %ld, logged %ld, missed %ld\n", s.nMeters - s.nSilent + 1, s.nMeters,
                a.tSilence - seen.t0, a.afterSilence.nSent, a.afterSilence.nLogged,
                a.afterSilence.nMissed);
    // The silence is timed from the simulators' start, so it can fall before the first data line.
    // It must also leave a second of measured time and frames from other meters, or the run has
    // shown nothing about it.
    if (a.tSilence < seen.t0 || a.tSilence > seen.tEnd() - 1 || a.afterSilence.nSent == 0)
        failed("the meters did not fall silent within the measured time, beside others sending");
}

void Report::stoppedConsole()
{
    if (!s.stopReading.asked())
        return;
    // The time stays -1 unless the pipe was found full. A pipe that never filled did not hold
    // tallyvolt up, so the case to be tested did not come about.
    if (seen.tConsoleFull >= 0)
        std::printf("output not read for %.1f s; tallyvolt's writes waited from %.1f s into it; "
                    "console lines it said were only in the log %ld\n",
                    seen.tReadingResumed - seen.tReadingStopped,
                    seen.tConsoleFull - seen.tReadingStopped, a.nDroppedSaid);
    else
        failed("the console never stood still: its pipe did not fill");
    if (seen.tReadingResumed < 0)
        failed("the measured time ended before the output was read again");
}

void Report::stoppedProgram()
{
    if (!s.stopProgram.asked())
        return;
    // Without the continue there is no length of the stop to print and no line after it to judge.
    if (seen.tProgramContinued < 0) {
        failed("the measured time ended before tallyvolt was continued");
        return;
    }
    std::printf("tallyvolt stopped for %.1f s; after the continue: data lines %d, lines with a value "
                "from before it %d (%d written before the stop and read after)\n",
                seen.tProgramContinued - seen.tProgramStopped, a.nLinesAfterResume, a.nStaleLines,
                a.nWrittenBeforeStop);
    // Lines written before the stop but read after it are counted apart and do not fail the run.
    if (a.nStaleLines > 0)
        failed("lines after the continue show frames from before it");
    // Without this check a tallyvolt that stayed mute after the continue would pass, having shown
    // no stale line.
    if (a.nLinesAfterResume == 0)
        failed("no data line after the continue");
    if (seen.sErr.find("Timeout") != std::string::npos)
        failed("the stop ended in the time-out error");
}

bool Report::checks()
{
    // Prints no line of its own, as frames() has already given the count.
    if (a.nSpoiltLogged != 0)
        bGood = false;
    // A run that logged nothing fails too, whatever its count of missed frames.
    if (s.bRequireNoneMissed && (a.frames.nMissed != 0 || a.frames.nLogged == 0))
        failed("frames missed");
    // While its output is not read, tallyvolt may put lines only in the log and say how many. With
    // 900 data lines on the console and 40 said to be dropped, the log must hold 940.
    const long nLogExpected = a.nDataLines + (s.stopReading.asked() ? a.nDroppedSaid : 0);
    if (s.bLog && a.nLogLines != nLogExpected)
        failed("the log file does not hold the console's lines");
    checkHangUp();
    // Applies only when the hang-up leaves some meters plugged in; those must still have been
    // logged.
    if (s.dHangUpAfter >= 0 && s.nHangUp < s.nMeters && a.frames.nLogged == 0)
        failed("the meters still plugged in were not logged");
    return bGood;
}

// Judges how the run ended. Without a hang-up tallyvolt must not end by itself. After one it must
// end within the expected range and with the time-out error if a range was given, and must keep
// running if none was.
void Report::checkHangUp()
{
    if (seen.tHangUp < 0) {
        if (seen.bEnded)
            failed("tallyvolt ended by itself: " + seen.sErr);
        return;
    }
    const double dAfter = seen.tEnd() - seen.tHangUp;
    const double dCpuAfter = (seen.atEnd - seen.atHangUp).dCpu;
    std::printf("after the hang-up: %s after %.2f s, CPU %.3f s (%.2f %% of a core)\n",
                seen.bEnded ? "ended by itself" : "still running", dAfter, dCpuAfter,
                100 * dCpuAfter / dAfter);
    // Shows the last 80 bytes at most: of 200 bytes, those from position 120 on.
    if (!seen.sErr.empty())
        std::printf("error stream ends: %s\n",
                    seen.sErr.substr(seen.sErr.size() > 80 ? seen.sErr.size() - 80 : 0).c_str());
    if (s.dExpectEndMin >= 0) {
        const bool bTimedOut = seen.sErr.find("Timeout; Keine Messdaten empfangen.") != std::string::npos;
        // Both limits belong to the range: with 5:7 an end after 7.0 s passes and one after 7.1 s
        // fails. An end in time but without the message fails as well.
        if (!seen.bEnded || dAfter < s.dExpectEndMin || dAfter > s.dExpectEndMax || !bTimedOut) {
            std::printf("CHECK FAILED: no time-out error %.1f to %.1f s after the hang-up\n",
                        s.dExpectEndMin, s.dExpectEndMax);
            bGood = false;
        }
    } else if (seen.bEnded) {
        failed("the run ended: " + seen.sErr);
    }
}

void Report::failed(const std::string& sWhat)
{
    std::printf("CHECK FAILED: %s\n", sWhat.c_str());
    bGood = false;
}

}  // namespace

bool report(const Settings& s, const Observation& seen, const Analysis& a, const char* sFloorName)
{
    Report r(s, seen, a);
    r.figures(sFloorName);
    const bool bGood = r.checks();
    std::printf("%s\n", bGood ? "all checks held" : "SOME CHECK FAILED");
    return bGood;
}
