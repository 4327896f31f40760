#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "apperror.h"
#include "caughterror.h"
#include "comport.h"
#include "scriptedloop.h"
#include "streamcapture.h"

namespace {

// The time of day as #t shows it by default, told by the C library.
std::string timeText(time_t t)
{
    char sText[16];
    std::strftime(sText, sizeof sText, "%H:%M:%S", std::localtime(&t));
    return sText;
}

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
        EXPECT_EQ(catchCode([&] { run(c.passes); }).iCode, c.bTimeOut ? ERR_TIMEOUT : 0);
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

// A port closed after its line went (and could not be opened again) would
// wait out a read's time-out in every pass, longer than a frame: while
// another meter's line is up it is not read, only tried anew once a second.
// With every line gone the reads go on, as their waits pace the loop.
TEST_F(ScriptedLoop, ClosedPortIsNotReadWhileAnotherLineIsUp)
{
    ComPort closed;
    addMeters({"7.0", "0.0"});
    meters[0]->connect(closed);
    settings.intervall = 0;
    setLineFormat("{#v(.1);}");
    std::vector<Pass> passes;
    for (time_t t = 0; t <= 2; ++t) {
        passes.push_back({T0 + t, {"9.0", "1.0"}});
        passes.push_back({T0 + t, {"9.0", "2.0"}});
    }
    run(passes);
    EXPECT_EQ(iCaptures, static_cast<int>(passes.size()));
    EXPECT_EQ(lines(), (Lines{"7.0;1.0;", "7.0;2.0;", "7.0;1.0;", "7.0;2.0;", "7.0;1.0;", "7.0;2.0;"}));
    EXPECT_EQ(reconnects, (std::vector<time_t>{T0 + 1, T0 + 2}));

    meters[1]->connect(closed);
    iCaptures = 0;
    iPass = 0;
    run({{T0, {nullptr, nullptr}}, {T0 + 1, {nullptr, nullptr}}});
    EXPECT_EQ(iCaptures, 4);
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
    // The silent first pass is not due and expands nothing.
    EXPECT_EQ(errorText<AppTextError>(
                  [&] { run({{T0, {nullptr}}, {T0, {"1.0"}}, {T0 + 1, {"1.0"}}}); }),
              "illegal tag (5) rest");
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
    LogFile full;
    full.open("/dev/full");
    addMeters({"0.0"});
    setLineFormat("{#v(.1)}");
    settings.bFileoutput = true;
    script = {{T0, {"1.5"}}, {T0 + 1, {"2.5"}}};
    tClock = T0;
    StreamCapture console(std::cout);
    MeasureLoop loop(settings, dt9062list, full, scriptHooks());
    EXPECT_EQ(catchCode([&] { loop.run(); }).iCode, ERR_LOGFILE_WRITE);
    EXPECT_EQ(console.text(), "1.5\n");
    EXPECT_EQ(iPass, 1u);
}
