#include <gtest/gtest.h>

#include <unistd.h>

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

// The time of day as #t shows it by default, told by the C library.
std::string timeText(time_t t)
{
    char sText[16];
    std::strftime(sText, sizeof sText, "%H:%M:%S", std::localtime(&t));
    return sText;
}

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
    std::ostringstream logfile;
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

TEST_F(ScriptedLoop, DefaultIntervalWritesOneLinePerNewClockSecond)
{
    addMeters({"0.0"});
    setLineFormat("#e {#v(.1)}");
    settings.bFileoutput = true;
    run({{T0, {"1.0"}}, {T0, {"1.1"}}, {T0, {"1.2"}}, {T0 + 1, {"1.3"}}, {T0 + 1, {"1.4"}},
         {T0 + 2, {nullptr}}, {T0 + 3, {"1.6"}}});
    EXPECT_EQ(lines(), (Lines{"00:00:00 1.0", "00:00:01 1.3", "00:00:03 1.6"}));
    EXPECT_EQ(logfile.str(), out);
    EXPECT_EQ(meters[0]->starttime(), T0);
}

TEST_F(ScriptedLoop, IntervalZeroWritesEveryPassThatDelivers)
{
    addMeters({"0.0"});
    setLineFormat("{#v(.1)}");
    settings.intervall = 0;
    run({{T0, {"1.0"}}, {T0, {"1.1"}}, {T0, {nullptr}}, {T0, {"1.1"}}, {T0 + 1, {"1.2"}}});
    EXPECT_EQ(lines(), (Lines{"1.0", "1.1", "1.1", "1.2"}));
}

TEST_F(ScriptedLoop, LongIntervalCountsFromTheLatePassOfTheLastLine)
{
    addMeters({"0.0"});
    setLineFormat("#e");
    settings.intervall = 10;
    // No pass falls on +10: the line comes at +12, and the next at +22.
    run({{T0, {"1"}}, {T0 + 4, {"1"}}, {T0 + 9, {"1"}}, {T0 + 12, {"1"}}, {T0 + 17, {"1"}},
         {T0 + 21, {"1"}}, {T0 + 22, {"1"}}, {T0 + 23, {"1"}}});
    EXPECT_EQ(lines(), (Lines{"00:00:00", "00:00:12", "00:00:22"}));
}

TEST_F(ScriptedLoop, ChangeOnlyWritesFirstReadingThenOnlyChanges)
{
    addMeters({"0.0"});
    setLineFormat("#e {#v(.1)}");
    settings.bChangeOnly = true;
    run({{T0, {"1.5"}}, {T0 + 1, {"1.5"}}, {T0 + 2, {"1.5"}}, {T0 + 3, {"2.5"}},
         {T0 + 4, {"2.5"}}, {T0 + 5, {"1.5"}}});
    EXPECT_EQ(lines(), (Lines{"00:00:00 1.5", "00:00:03 2.5", "00:00:05 1.5"}));
}

TEST_F(ScriptedLoop, ChangeOnlyKeepsOldValueOfMeterThatMadeNoLineDue)
{
    addMeters({"0.0", "0.0"});
    setLineFormat("{#v(.1);}");
    settings.bChangeOnly = true;
    run({{T0, {"1.0", "2.0"}},
         // Not due yet: the first meter's 5.0 is captured but not compared.
         {T0, {"5.0", "2.0"}},
         // Only the second makes this line due; the first shows 5.0 yet
         // keeps 1.0 as the value it last made a line with...
         {T0 + 1, {nullptr, "3.0"}},
         // ...so its 5.0 still counts as a change here.
         {T0 + 2, {"5.0", "3.0"}},
         {T0 + 3, {"5.0", "3.0"}}});
    EXPECT_EQ(lines(), (Lines{"1.0;2.0;", "5.0;3.0;", "5.0;3.0;"}));
    EXPECT_EQ(iCaptures, 10);  // every meter on every pass
}

TEST_F(ScriptedLoop, ChangeUndoneBeforeTheNextDuePassIsNotSeen)
{
    addMeters({"0.0"});
    setLineFormat("#e {#v(.1)}");
    settings.bChangeOnly = true;
    settings.intervall = 10;
    run({{T0, {"1.0"}}, {T0 + 3, {"2.0"}}, {T0 + 6, {"1.0"}}, {T0 + 10, {"1.0"}},
         {T0 + 11, {"2.0"}}});
    EXPECT_EQ(lines(), (Lines{"00:00:00 1.0", "00:00:11 2.0"}));
}

TEST_F(ScriptedLoop, TimeOutComesAtMoreThanFiveSecondsWithoutAFrame)
{
    const struct {
        const char* pCase;
        std::vector<Pass> passes;
        bool bTimeOut;
        const char* pLog;
    } cases[] = {
        {"+5 after the last frame", {{T0, {"1"}}, {T0 + 3, {"1"}}, {T0 + 8, {nullptr}}}, false,
         "00:00:00\n00:00:03\n"},
        // The lines before the time-out stay logged.
        {"+6 after the last frame", {{T0, {"1"}}, {T0 + 3, {"1"}}, {T0 + 9, {nullptr}}}, true,
         "00:00:00\n00:00:03\n"},
        {"+5 after the start", {{T0 + 5, {nullptr}}}, false, ""},
        {"+6 after the start", {{T0 + 6, {nullptr}}}, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pCase);
        meters.clear();
        dt9062list.clear();
        logfile.str("");
        iPass = 0;
        addMeters({"0"});
        setLineFormat("#e");
        settings.bFileoutput = true;
        int iCode = 0;
        try {
            run(c.passes);
        } catch (const AppCodeError& error) {
            iCode = error.code();
        }
        EXPECT_EQ(iCode, c.bTimeOut ? ERR_TIMEOUT : 0);
        EXPECT_EQ(iPass, c.passes.size());
        EXPECT_EQ(out, c.pLog);
        EXPECT_EQ(logfile.str(), c.pLog);
    }
}

TEST_F(ScriptedLoop, SilentMeterKeepsItsLastValueWhileAnotherDelivers)
{
    addMeters({"7.0", "0.0"});
    setLineFormat("{#v(.1);}");
    std::vector<Pass> passes;
    for (time_t t = 0; t <= 12; t += 2)
        passes.push_back({T0 + t, {nullptr, "1.0"}});
    run(passes);
    EXPECT_EQ(lines(), Lines(passes.size(), "7.0;1.0;"));
}

// Setting the clock moves the time of day in the lines, nothing else: the
// rhythm, the time-out and the elapsed time go by the steady clock.
TEST_F(ScriptedLoop, WallClockJumpsChangeOnlyTheTimeOfDay)
{
    addMeters({"0.0"});
    setLineFormat("#e #t");
    const time_t HOUR = 3600;
    run({{T0, {"1"}},
         {T0 + 1, {"1"}, -HOUR},
         {T0 + 2, {"1"}, -HOUR},
         {T0 + 3, {"1"}, 10},
         {T0 + 4, {nullptr}, 10},
         {T0 + 5, {"1"}, 10}});
    const time_t tWall = WALL_START + T0;
    EXPECT_EQ(lines(), (Lines{"00:00:00 " + timeText(tWall), "00:00:01 " + timeText(tWall + 1 - HOUR),
                              "00:00:02 " + timeText(tWall + 2 - HOUR),
                              "00:00:03 " + timeText(tWall + 3 + 10),
                              "00:00:05 " + timeText(tWall + 5 + 10)}));
}

// Stopped (Ctrl+Z) for longer than the time-out and continued: the meters
// sent all along, so no time-out, and what they queued meanwhile is old.
TEST_F(ScriptedLoop, RunGoesOnAfterAStopAndDropsWhatWasQueued)
{
    addMeters({"0.0", "0.0"});
    setLineFormat("#e {#v(.1);}");
    Pass resumed{T0 + 60, {nullptr, nullptr}};
    resumed.bResumed = true;
    run({{T0, {"1.0", "2.0"}}, resumed, {T0 + 61, {"1.5", "2.5"}}, {T0 + 65, {nullptr, nullptr}}});
    EXPECT_EQ(lines(), (Lines{"00:00:00 1.0;2.0;", "00:01:01 1.5;2.5;"}));
    EXPECT_EQ(iDiscards, 2);
    EXPECT_EQ(err, "");
}

// Two meters, one unplugged: the lines go on with its last value, and the
// error stream says once that it is silent and once that it is back.
TEST_F(ScriptedLoop, SilentMeterIsNamedOnceAndAgainWhenItReturns)
{
    addMeters({"0.0", "0.0"});
    setLineFormat("{#v(.1);}");
    std::vector<Pass> passes = {{T0, {"1.0", "2.0"}}};
    for (time_t t = 1; t <= 8; ++t) {
        passes.push_back({T0 + t, {"1.0", nullptr}});
        passes.push_back({T0 + t, {"1.0", nullptr}});
    }
    passes.push_back({T0 + 9, {"1.0", "3.0"}});
    run(passes);
    ASSERT_EQ(lines().size(), 10u);
    EXPECT_EQ(lines()[8], "1.0;2.0;");
    EXPECT_EQ(lines()[9], "1.0;3.0;");
    // Its port is tried anew at most once a second while it is silent.
    EXPECT_EQ(reconnects, (std::vector<time_t>{T0 + 1, T0 + 2, T0 + 3, T0 + 4, T0 + 5, T0 + 6,
                                               T0 + 7, T0 + 8}));
    // Silent from T0 + 1 on: named at the pass 5 seconds after its last frame.
    EXPECT_EQ(err,
              "COM0: seit 5 s keine Messdaten, der letzte Wert wird weiter ausgegeben.\n"
              "COM0: Messdaten kommen wieder.\n");
}

TEST_F(ScriptedLoop, SingleLineModeSaysSilenceOnALineOfItsOwn)
{
    addMeters({"0.0", "0.0"});
    setLineFormat("{#v(.1);}");
    settings.bSingleLine = true;
    run({{T0, {"1.0", "2.0"}}, {T0 + 5, {"1.0", nullptr}}, {T0 + 6, {"1.5", nullptr}}});
    EXPECT_EQ(out, CR + "1.0;2.0;\n" + CR + "1.0;2.0;" + CR + "1.5;2.0;");
}

// A new range or AC/DC is a new reading, even when the digits stay.
TEST_F(ScriptedLoop, ChangeOnlySeesUnitAndKindOfCurrent)
{
    addMeters({"0.0"});
    setLineFormat("{#v(.3) #u #c}");
    settings.bChangeOnly = true;
    run({{T0, {"1.234"}}, {T0 + 1, {"1.234,mV"}}, {T0 + 2, {"1.234,V,AC"}},
         {T0 + 3, {"1.234,V,AC"}}, {T0 + 4, {"1.234"}}});
    EXPECT_EQ(lines(), (Lines{"1.234 V DC", "1.234 mV DC", "1.234 V AC", "1.234 V DC"}));
}

TEST_F(ScriptedLoop, StopBeforeTheFirstPassWritesNothing)
{
    addMeters({"0.0"});
    settings.bFileoutput = true;
    bStop = true;
    run({{T0, {"1.0"}}});
    EXPECT_EQ(out, "");
    EXPECT_EQ(logfile.str(), "");
    EXPECT_EQ(iCaptures, 0);
}

TEST_F(ScriptedLoop, StopDuringAPassStillWritesThatPassesLine)
{
    addMeters({"0.0", "0.0"});
    setLineFormat("{#v(.1);}");
    settings.bFileoutput = true;
    iStopInPass = 2;
    run({{T0, {"1.0", "2.0"}}, {T0 + 1, {"1.5", "2.5"}}, {T0 + 2, {"1.7", "2.7"}}});
    EXPECT_EQ(lines(), (Lines{"1.0;2.0;", "1.5;2.5;"}));
    EXPECT_EQ(logfile.str(), out);
    EXPECT_EQ(iCaptures, 4);
}

TEST_F(ScriptedLoop, BadLineTemplateFailsAtTheFirstDueLineBeforeWritingIt)
{
    addMeters({"0.0"});
    setLineFormat("#v #x(5) rest");
    settings.bFileoutput = true;
    std::string sError;
    try {
        // The silent first pass is not due and expands nothing.
        run({{T0, {nullptr}}, {T0, {"1.0"}}, {T0 + 1, {"1.0"}}});
    } catch (const AppTextError& error) {
        sError = error.text();
    }
    EXPECT_EQ(sError, "illegal tag (5) rest");
    EXPECT_EQ(iPass, 2u);
    EXPECT_EQ(out, "");
    EXPECT_EQ(logfile.str(), "");
}

TEST_F(ScriptedLoop, LinesOfAnyLengthAreWrittenWholeAndAlone)
{
    addMeters({"0", "0", "0", "0"});
    setLineFormat("{#v(20.1)}");
    settings.intervall = 0;
    settings.bFileoutput = true;
    const std::string sWide = std::string(20 - 6, ' ') + "1234.0";
    run({{T0, {"1", nullptr, nullptr, nullptr}},
         {T0, {"1234", "1234", "1234", "1234"}},
         {T0, {"1", "1", "1", "1"}}});
    const std::string sNarrow = std::string(20 - 3, ' ') + "1.0";
    const std::string sZero = std::string(20 - 3, ' ') + "0.0";
    EXPECT_EQ(lines(), (Lines{sNarrow + sZero + sZero + sZero, sWide + sWide + sWide + sWide,
                              sNarrow + sNarrow + sNarrow + sNarrow}));
    EXPECT_EQ(logfile.str(), out);
}

TEST_F(ScriptedLoop, SingleLineRedrawsInPlaceWhileTheLogGetsEveryLine)
{
    addMeters({"0.0"});
    setLineFormat("{#v(.1)}");
    settings.bSingleLine = true;
    settings.bFileoutput = true;
    run({{T0, {"1.5"}}, {T0 + 1, {"2.5"}}, {T0 + 1, {"3.5"}}});
    EXPECT_EQ(out, CR + "1.5" + CR + "2.5");
    EXPECT_EQ(logfile.str(), "1.5\n2.5\n");
}

TEST_F(ScriptedLoop, FailingLogWriteEndsTheRunWithWriteError)
{
    std::ofstream full("/dev/full");
    ASSERT_TRUE(full.is_open());
    addMeters({"0.0"});
    setLineFormat("{#v(.1)}");
    settings.bFileoutput = true;
    script = {{T0, {"1.5"}}, {T0 + 1, {"2.5"}}};
    tClock = T0;
    StreamCapture console(std::cout);
    MeasureLoop loop(settings, dt9062list, full, scriptHooks());
    int iCode = 0;
    try {
        loop.run();
    } catch (const AppCodeError& error) {
        iCode = error.code();
    }
    EXPECT_EQ(iCode, ERR_LOGFILE_WRITE);
    EXPECT_EQ(console.text(), "1.5\n");
    EXPECT_EQ(iPass, 1u);
}

// A log file that is deleted, replaced or loses its folder during the run
// still takes every write; the loop must notice that its lines go nowhere.
TEST_F(ScriptedLoop, LogFileThatIsGoneEndsTheRunWithWriteError)
{
    const struct {
        const char* sCase;
        void (*vanish)(const std::string& sDir, const std::string& sFile);
    } cases[] = {
        {"deleted", [](const std::string&, const std::string& sFile) { unlink(sFile.c_str()); }},
        {"replaced",
         [](const std::string& sDir, const std::string& sFile) {
             std::ofstream(sDir + "/other") << "x";
             rename((sDir + "/other").c_str(), sFile.c_str());
         }},
        {"folder removed",
         [](const std::string& sDir, const std::string& sFile) {
             unlink(sFile.c_str());
             rmdir(sDir.c_str());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sCase);
        char sDir[] = "/tmp/tallyvolt-logXXXXXX";
        ASSERT_NE(mkdtemp(sDir), nullptr);
        const std::string sFile = std::string(sDir) + "/log.txt";
        std::ofstream file(sFile);
        ASSERT_TRUE(file.is_open());
        RunSettings fileSettings;
        std::strcpy(fileSettings.sLineFormat, "{#v(.1)}");
        fileSettings.bFileoutput = true;
        std::strcpy(fileSettings.sFilenameBuffer, sFile.c_str());
        meters.clear();
        dt9062list.clear();
        addMeters({"0.0"});
        script = {{T0, {"1.5"}}, {T0 + 1, {"2.5"}}, {T0 + 2, {"3.5"}}};
        iPass = 0;
        tClock = T0;
        const std::string sVanish = sDir;
        LoopHooks hooks = scriptHooks();
        auto stop = hooks.stopRequested;
        hooks.stopRequested = [&, stop] {
            if (iPass == 1)
                c.vanish(sVanish, sFile);
            return stop();
        };
        StreamCapture console(std::cout);
        MeasureLoop loop(fileSettings, dt9062list, file, hooks);
        int iCode = 0;
        try {
            loop.run();
        } catch (const AppCodeError& error) {
            iCode = error.code();
        }
        EXPECT_EQ(iCode, ERR_LOGFILE_WRITE);
        EXPECT_EQ(console.text(), "1.5\n2.5\n");
        EXPECT_EQ(iPass, 2u);
        unlink(sFile.c_str());
        rmdir(sDir);
    }
}

TEST_F(ScriptedLoop, LogFileThatStaysIsWatchedWithoutComplaint)
{
    char sDir[] = "/tmp/tallyvolt-logXXXXXX";
    ASSERT_NE(mkdtemp(sDir), nullptr);
    const std::string sFile = std::string(sDir) + "/log.txt";
    std::ofstream file(sFile);
    settings.bFileoutput = true;
    std::strcpy(settings.sFilenameBuffer, sFile.c_str());
    setLineFormat("{#v(.1)}");
    addMeters({"0.0"});
    script = {{T0, {"1.5"}}, {T0 + 1, {"2.5"}}};
    tClock = T0;
    StreamCapture console(std::cout);
    MeasureLoop loop(settings, dt9062list, file, scriptHooks());
    loop.run();
    file.close();
    std::ifstream in(sFile);
    std::string sText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(sText, "1.5\n2.5\n");
    unlink(sFile.c_str());
    rmdir(sDir);
}

TEST(LogLine, WritesTextAndLineEndAndReportsAFailedWrite)
{
    std::ostringstream good;
    writeLogLine(good, "a\tb");
    EXPECT_EQ(good.str(), "a\tb\n");

    std::ofstream full("/dev/full");
    ASSERT_TRUE(full.is_open());
    int iCode = 0;
    try {
        writeLogLine(full, "a");
    } catch (const AppCodeError& error) {
        iCode = error.code();
    }
    EXPECT_EQ(iCode, ERR_LOGFILE_WRITE);
}
