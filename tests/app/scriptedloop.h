#ifndef TALLYVOLT_TEST_SCRIPTEDLOOP_H
#define TALLYVOLT_TEST_SCRIPTEDLOOP_H

// The measurement loop run by a script of passes, for the loop's tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "apperror.h"
#include "frameencoder.h"
#include "measureloop.h"
#include "statusline.h"
#include "streamcapture.h"
#include "templogfile.h"

namespace {

// The clocks of the loop and of the templates: plain functions, as the
// template expansion takes them. The steady clock of the passes and #e,
// and the wall clock of #t and #d, which a script may set apart.
time_t tClock = 0;
time_t tWallShift = 0;
constexpr time_t WALL_START = 1700000000;  // a day in November 2023
time_t testClock()
{
    return tClock;
}
time_t wallClock()
{
    return WALL_START + tClock + tWallShift;
}

constexpr time_t T0 = 1000000;


// One pass as the loop will see it: the clock at its start, and what each
// meter delivers in it (null: nothing arrives; "digits,unit,current" for
// other than volts DC). The wall clock may stand apart from the steady one,
// and the process may just have gone on after a stop.
struct Pass {
    time_t t;
    std::vector<const char*> digits;
    time_t tWallShift = 0;
    bool bResumed = false;
};

const std::string CR = std::string(8, ' ') + std::string(80, '\b');

// A scripted run: meters without ports, whose captures and clock follow the
// script, one pass after another; the run stops when the script ends.
class ScriptedLoop : public ::testing::Test {
protected:
    void addMeters(std::initializer_list<const char*> firstDigits)
    {
        for (const char* pDigits : firstDigits) {
            meters.push_back(std::make_unique<Dt9062>());
            show(*meters.back(), pDigits);
            dt9062list.push_back(meters.back().get());
        }
    }

    static void show(Dt9062& meter, const char* pDisplay)
    {
        std::vector<std::string> fields;
        std::istringstream in(pDisplay);
        for (std::string s; std::getline(in, s, ',');)
            fields.push_back(s);
        fields.resize(3);
        const Frame frame = encodeFrame(Display{fields[0].c_str(),
                                                fields[1].empty() ? "V" : fields[1].c_str(),
                                                fields[2].empty() ? "DC" : fields[2].c_str(), ""});
        ASSERT_TRUE(meter.setFrame(frame.data()));
    }

    LoopHooks scriptHooks()
    {
        LoopHooks hooks;
        hooks.now = wallClock;
        hooks.steady = testClock;
        hooks.resumed = [this] { return script[iPass - 1].bResumed; };
        hooks.discard = [this](Dt9062&) { ++iDiscards; };
        hooks.reconnect = [this](Dt9062&) { reconnects.push_back(tClock); };
        hooks.stopRequested = [this] {
            if (bStop || iPass == script.size())
                return true;
            tClock = script[iPass].t;
            tWallShift = script[iPass].tWallShift;
            ++iPass;
            return false;
        };
        hooks.measure = [this](Dt9062& meter) {
            ++iCaptures;
            const auto it = std::find(dt9062list.begin(), dt9062list.end(), &meter);
            const std::size_t iMeter = std::distance(dt9062list.begin(), it);
            const char* pDigits = script[iPass - 1].digits.at(iMeter);
            if (!pDigits)
                return false;
            show(meter, pDigits);
            if (iPass == iStopInPass)
                bStop = true;
            return true;
        };
        return hooks;
    }

    // Runs the script and keeps what the console received in out, also
    // when the loop ends by an error.
    void run(std::vector<Pass> passes)
    {
        script = std::move(passes);
        tClock = T0;
        tWallShift = 0;
        StreamCapture console(std::cout);
        StreamCapture errors(std::cerr);
        MeasureLoop loop(settings, dt9062list, logfile, scriptHooks());
        try {
            loop.run();
        } catch (...) {
            out = console.text();
            err = errors.text();
            throw;
        }
        out = console.text();
        err = errors.text();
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
    std::vector<std::unique_ptr<Dt9062>> meters;
    Dt9062List dt9062list;
    TempLogFile logfile;
    std::vector<Pass> script;
    std::size_t iPass = 0;
    std::size_t iStopInPass = 0;
    bool bStop = false;
    int iCaptures = 0;
    int iDiscards = 0;
    std::vector<time_t> reconnects;  // when a silent meter's port was tried anew
    std::string out;
    std::string err;
};

using Lines = std::vector<std::string>;

}  // namespace

#endif
