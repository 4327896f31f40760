#ifndef TALLYVOLT_TEST_SCRIPTEDLOOP_H
#define TALLYVOLT_TEST_SCRIPTEDLOOP_H

// The measurement loop run along a timeline of frames, for the loop's tests.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "apperror.h"
#include "consolecapture.h"
#include "frameencoder.h"
#include "measureloop.h"
#include "statusline.h"
#include "templogfile.h"

namespace {

// The clocks of the loop and of the lines: plain functions, as the loop
// takes them. The steady clock of the frames, the grid and #e, and the
// wall clock of #t and #d, which a script may set apart.
Millis tClock = 0;
Millis tWallShift = 0;
constexpr Millis WALL_START = 1700000000000LL;  // a day in November 2023
Millis testClock()
{
    return tClock;
}
Millis wallClock()
{
    return WALL_START + tClock + tWallShift;
}

constexpr Millis T0 = 1000000000;
// T0 plus whole seconds.
inline Millis at(double dSeconds)
{
    return T0 + std::llround(dSeconds * 1000);
}

// A moment of the timeline: what each meter delivers then (null: nothing;
// "digits,unit,current" for other than volts DC). The wall clock may stand
// apart from the steady one. The loop's wait may come back at t however
// late (bHeldUp: the loop was held up, by its own output or by a stop of
// the program), and the program may just have gone on after a stop
// (bResumed: told by a signal or by the readers). The frames handed over
// may have arrived before (stamped tArrived), or be the frames of some
// time, each meter's at every moment of queued.
struct Pass {
    Millis t;
    std::vector<const char*> digits;
    Millis tWallShift = 0;
    bool bResumed = false;
    Millis tArrived = -1;
    bool bHeldUp = false;
    std::vector<Millis> queued = {};
};

const std::string CR = std::string(8, ' ') + std::string(80, '\b');

Frame frameOf(const char* pDisplay)
{
    std::vector<std::string> fields;
    std::istringstream in(pDisplay);
    for (std::string s; std::getline(in, s, ',');)
        fields.push_back(s);
    fields.resize(3);
    return encodeFrame(Display{fields[0].c_str(), fields[1].empty() ? "V" : fields[1].c_str(),
                               fields[2].empty() ? "DC" : fields[2].c_str(), ""});
}

// A scripted run: meters without ports, whose frames and clock follow the
// script; the loop's waits end at the next moment of the script or at their
// deadline, whichever comes first, and the run stops when the script ends.
class ScriptedLoop : public ::testing::Test {
protected:
    // The console is captured, and drawn on as a terminal would be.
    void SetUp() override { setStatusLineDrawn(true); }

    void addMeters(std::initializer_list<const char*> firstDigits)
    {
        for (const char* pDigits : firstDigits) {
            meters.push_back(std::make_unique<Meter>());
            const Frame frame = frameOf(pDigits);
            ASSERT_TRUE(meters.back()->setFrame(frame.data()));
            meterList.push_back(meters.back().get());
        }
    }

    LoopHooks scriptHooks()
    {
        LoopHooks hooks;
        hooks.now = wallClock;
        hooks.steady = testClock;
        hooks.resumed = [this] {
            const bool b = bResumedNow;
            bResumedNow = false;
            return b;
        };
        hooks.stopRequested = [this] { return bStop || iPass == script.size(); };
        hooks.console = screen;
        hooks.lost = [this] {
            std::vector<std::size_t> taken;
            taken.swap(lostNext);
            return taken;
        };
        hooks.wait = [this](Millis tDeadline, const WakeWishes&) {
            std::vector<Arrival> arrivals;
            const Pass& next = script[iPass];
            // A stop of the program is not waited for: the clock jumps.
            if (next.t > tDeadline && !next.bResumed && !next.bHeldUp) {
                tClock = tDeadline;
                return arrivals;
            }
            tClock = next.t;
            tWallShift = next.tWallShift;
            bResumedNow = next.bResumed;
            if (++iPass == iStopInPass)
                bStop = true;
            std::vector<Millis> moments = next.queued;
            if (moments.empty())
                moments.push_back(next.tArrived >= 0 ? next.tArrived : next.t);
            for (Millis tArrival : moments) {
                for (std::size_t i = 0; i < next.digits.size(); ++i) {
                    if (!next.digits[i])
                        continue;
                    const Frame frame = frameOf(next.digits[i]);
                    const MeterKind& kind = meters[i]->kind();
                    arrivals.push_back({i, tArrival, readingOf(kind, frame.data()), kind});
                }
            }
            return arrivals;
        };
        return hooks;
    }

    // Runs the script and keeps what the console received in out and err,
    // also when the loop ends by an error.
    void run(std::vector<Pass> passes)
    {
        script = std::move(passes);
        iPass = 0;
        tClock = T0;
        tWallShift = 0;
        screen = std::make_shared<ConsoleCapture>();
        MeasureLoop loop(settings, meterList, logfile, scriptHooks());
        try {
            loop.run();
        } catch (...) {
            out = screen->out();
            err = screen->err();
            summary = loop.summary();
            throw;
        }
        out = screen->out();
        err = screen->err();
        summary = loop.summary();
    }

    // The lines the console received, in order.
    std::vector<std::string> lines() const
    {
        std::vector<std::string> result;
        std::istringstream in(out);
        for (std::string s; std::getline(in, s);)
            result.push_back(s);
        return result;
    }

    void setLineFormat(const char* pFormat) { std::strcpy(settings.sLineFormat, pFormat); }

    RunSettings settings;
    std::vector<std::unique_ptr<Meter>> meters;
    MeterList meterList;
    TempLogFile logfile;
    std::vector<Pass> script;
    // Read by the tests' own threads too.
    std::atomic<std::size_t> iPass{0};
    std::size_t iStopInPass = 0;
    bool bStop = false;
    bool bResumedNow = false;
    // What the readers' queue let go, told at the loop's next wake.
    std::vector<std::size_t> lostNext;
    // The console: what run() returns in out and err.
    std::shared_ptr<ConsoleCapture> screen = std::make_shared<ConsoleCapture>();
    std::string out;
    std::string err;
    RunSummary summary;
};

using Lines = std::vector<std::string>;

}  // namespace

#endif
