#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "apperror.h"
#include "caughterror.h"
#include "consolecapture.h"
#include "consolewriter.h"
#include "scriptedloop.h"

namespace {

// The time of day as #t shows it by default, told by the C library.
std::string timeText(Millis t)
{
    const time_t tSeconds = static_cast<time_t>(t / 1000);
    char sText[16];
    std::strftime(sText, sizeof sText, "%H:%M:%S", std::localtime(&tSeconds));
    return sText;
}

// Frames of one meter, one every dPeriod seconds from dFrom to dTo.
std::vector<Pass> everyFrame(double dFrom, double dTo, double dPeriod, const char* pDigits)
{
    std::vector<Pass> passes;
    for (double t = dFrom; t <= dTo + 1e-9; t += dPeriod)
        passes.push_back({at(t), {pDigits}});
    return passes;
}

}  // namespace

// Lines on a grid of a second from the first one, each with the newest
// value; a second without a new frame has no line.
TEST_F(ScriptedLoop, DefaultIntervalWritesTheNewestValueOnceASecond)
{
    addMeters({"0.0"});
    setLineFormat("#e {#v(.1)}");
    settings.bFileoutput = true;
    run({{at(0), {"1.0"}}, {at(0.3), {"1.1"}}, {at(0.6), {"1.2"}}, {at(1.2), {"1.3"}},
         {at(1.5), {"1.4"}}, {at(3.1), {"1.6"}}, {at(3.4), {"1.7"}}, {at(4.2), {nullptr}}});
    EXPECT_EQ(lines(), (Lines{"00:00:00 1.0", "00:00:01 1.2", "00:00:02 1.4", "00:00:04 1.7"}));
    EXPECT_EQ(logfile.str(), out);
    EXPECT_EQ(meters[0]->starttime(), T0);
}

// -i 1 gives 60 lines a minute while frames come, and as each line stands
// for its moment on the grid, the seconds of two lines never repeat, also
// when the wall clock's seconds begin in the middle of the grid's.
TEST_F(ScriptedLoop, GridDoesNotDriftAndNoSecondRepeats)
{
    addMeters({"0.0"});
    setLineFormat("#t");
    std::vector<Pass> passes = everyFrame(0.13, 60.2, 0.37, "1.0");
    passes.push_back({at(60.2), {nullptr}});
    for (Pass& pass : passes)
        pass.tWallShift = 700;
    run(passes);
    const Lines shown = lines();
    ASSERT_EQ(shown.size(), 61u);
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), 61u);
    EXPECT_EQ(shown.back(), timeText(WALL_START + at(60.13) + 700));
}

TEST_F(ScriptedLoop, LongIntervalKeepsItsGridWhateverTheFramesDo)
{
    addMeters({"0.0"});
    setLineFormat("#e");
    settings.intervall = 10;
    run({{at(0), {"1"}}, {at(4), {"1"}}, {at(9), {"1"}}, {at(12), {"1"}}, {at(17), {"1"}},
         {at(21), {"1"}}, {at(23.5), {"1"}}, {at(27), {"1"}}, {at(30), {"1"}}});
    EXPECT_EQ(lines(), (Lines{"00:00:00", "00:00:10", "00:00:20", "00:00:30"}));
}

// With -i 0 every frame of every meter is in a line: a fast meter's frame
// is written before its next one replaces it, and the slow meter's value is
// repeated. The first line waits for the slow meter's first frame instead
// of showing what it had at the search.
TEST_F(ScriptedLoop, IntervalZeroLogsEveryFrameOfAFastMeterBesideASlowOne)
{
    addMeters({"0", "0"});
    setLineFormat("{#v(.0);}");
    settings.intervall = 0;
    std::vector<Pass> passes;
    const char* fast[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    for (int i = 0; i < 10; ++i) {
        passes.push_back({at(0.06 * i), {fast[i], nullptr}});
        if (i == 0)
            passes.push_back({at(0.03), {nullptr, "100"}});
        if (i == 7)
            passes.push_back({at(0.45), {nullptr, "101"}});
    }
    run(passes);
    EXPECT_EQ(lines(), (Lines{"1;100;", "2;100;", "3;100;", "4;100;", "5;100;", "6;100;",
                              "7;100;", "8;101;", "9;101;"}));
}

TEST_F(ScriptedLoop, IntervalZeroWritesOneLinePerFramePairAtEqualRates)
{
    addMeters({"0", "0"});
    setLineFormat("{#v(.0);}");
    settings.intervall = 0;
    run({{at(0.0), {"1", nullptr}}, {at(0.1), {nullptr, "1"}}, {at(0.4), {"2", nullptr}},
         {at(0.5), {nullptr, "2"}}, {at(0.8), {"3", "3"}}, {at(1.2), {"4", nullptr}}});
    EXPECT_EQ(lines(), (Lines{"1;1;", "2;2;", "3;3;"}));
}

// With -i 0 every frame is in a line once, however the frames come: one at
// a time, or several at once (a network serial server, a buffering
// adapter), which wait for lines of their own rather than each making a
// line due beside the other meter's old value. The two meters send at the
// same rate, so a frame needs a line of its own only once.
TEST_F(ScriptedLoop, IntervalZeroWritesEveryFrameOnceHoweverTheFramesCome)
{
    const struct {
        const char* sCase;
        int nTogether[2];  // frames of each meter that come at once
    } cases[] = {
        {"one at a time", {1, 1}},
        {"three at once", {3, 3}},
        {"three at once beside one at a time", {3, 1}},
        {"two at once beside three at once", {2, 3}},
    };
    constexpr int FRAMES = 24;
    constexpr double PERIOD = 0.06;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sCase);
        meters.clear();
        meterList.clear();
        addMeters({"0", "0"});
        setLineFormat("{#v(.0);}");
        settings.intervall = 0;
        // Each frame at the end of its group, the second meter half a
        // period after the first; frames of one moment in their order.
        std::vector<std::pair<Millis, int>> moments;  // when, and which meter
        std::vector<Pass> passes;
        static const std::vector<std::string> numbers = [] {
            std::vector<std::string> v;
            for (int k = 1; k <= FRAMES; ++k)
                v.push_back(std::to_string(k));
            return v;
        }();
        for (int m = 0; m < 2; ++m)
            for (int k = 0; k < FRAMES; ++k) {
                const int g = c.nTogether[m];
                const double t = (k / g + 1) * g * PERIOD + m * PERIOD / 2;
                Pass pass{at(t), {nullptr, nullptr}};
                pass.digits[m] = numbers[k].c_str();
                passes.push_back(pass);
            }
        std::stable_sort(passes.begin(), passes.end(),
                         [](const Pass& a, const Pass& b) { return a.t < b.t; });
        run(passes);

        std::vector<int> shown[2];
        for (const std::string& line : lines()) {
            int a = 0;
            int b = 0;
            ASSERT_EQ(std::sscanf(line.c_str(), "%d;%d;", &a, &b), 2) << line;
            shown[0].push_back(a);
            shown[1].push_back(b);
        }
        // What waits when the script ends may stay unshown.
        const int nLast = FRAMES - 3;
        for (int m = 0; m < 2; ++m) {
            SCOPED_TRACE("meter " + std::to_string(m + 1));
            ASSERT_FALSE(shown[m].empty());
            EXPECT_EQ(shown[m].front(), 1);
            EXPECT_GE(shown[m].back(), nLast);
            for (std::size_t i = 1; i < shown[m].size(); ++i)
                EXPECT_TRUE(shown[m][i] == shown[m][i - 1] || shown[m][i] == shown[m][i - 1] + 1)
                    << "line " << i + 1 << ": " << shown[m][i - 1] << " then " << shown[m][i];
        }
        EXPECT_LE(lines().size(), static_cast<std::size_t>(FRAMES));
        EXPECT_GE(lines().size(), static_cast<std::size_t>(nLast));
    }
}

TEST_F(ScriptedLoop, ChangeOnlyWritesFirstReadingThenOnlyChanges)
{
    addMeters({"0.0"});
    setLineFormat("#e {#v(.1)}");
    settings.bChangeOnly = true;
    run({{at(0), {"1.5"}}, {at(1), {"1.5"}}, {at(2), {"1.5"}}, {at(3), {"2.5"}},
         {at(4), {"2.5"}}, {at(5), {"1.5"}}});
    EXPECT_EQ(lines(), (Lines{"00:00:00 1.5", "00:00:03 2.5", "00:00:05 1.5"}));

    // The same every frame, with -i 0.
    settings.intervall = 0;
    run({{at(0), {"1.5"}}, {at(0.1), {"1.5"}}, {at(0.2), {"2.5"}}, {at(0.3), {"2.5"}},
         {at(0.4), {"1.5"}}});
    EXPECT_EQ(lines(), (Lines{"00:00:00 1.5", "00:00:00 2.5", "00:00:00 1.5"}));
}

// Only the second meter's reading changes: a line with both.
TEST_F(ScriptedLoop, ChangeOnlyShowsEveryMeterWhenOneChanges)
{
    addMeters({"0.0", "0.0"});
    setLineFormat("{#v(.1);}");
    settings.bChangeOnly = true;
    run({{at(0), {"1.0", "2.0"}}, {at(1), {"1.0", "2.0"}}, {at(2), {"1.0", "3.0"}},
         {at(3), {"1.0", "3.0"}}});
    EXPECT_EQ(lines(), (Lines{"1.0;2.0;", "1.0;3.0;"}));
}

TEST_F(ScriptedLoop, ChangeUndoneBeforeTheNextDueLineIsNotSeen)
{
    addMeters({"0.0"});
    setLineFormat("#e {#v(.1)}");
    settings.bChangeOnly = true;
    settings.intervall = 10;
    run({{at(0), {"1.0"}}, {at(3), {"2.0"}}, {at(6), {"1.0"}}, {at(10), {"1.0"}},
         {at(11), {"2.0"}}, {at(15), {"2.0"}}, {at(20), {"2.0"}}});
    EXPECT_EQ(lines(), (Lines{"00:00:00 1.0", "00:00:20 2.0"}));
}

// A new range or AC/DC is a new reading, even when the digits stay.
TEST_F(ScriptedLoop, ChangeOnlySeesUnitAndKindOfCurrent)
{
    addMeters({"0.0"});
    setLineFormat("{#v(.3) #u #c}");
    settings.bChangeOnly = true;
    run({{at(0), {"1.234"}}, {at(1), {"1.234,mV"}}, {at(2), {"1.234,V,AC"}},
         {at(3), {"1.234,V,AC"}}, {at(4), {"1.234"}}});
    EXPECT_EQ(lines(), (Lines{"1.234 V DC", "1.234 mV DC", "1.234 V AC", "1.234 V DC"}));
}

TEST_F(ScriptedLoop, TimeOutComesAtMoreThanFiveSecondsWithoutAFrame)
{
    const struct {
        const char* pCase;
        std::vector<Pass> passes;
        bool bTimeOut;
        const char* pLog;
    } cases[] = {
        {"5 s after the last frame", {{at(0), {"1"}}, {at(3), {"1"}}, {at(8), {nullptr}}}, false,
         "00:00:00\n00:00:03\n"},
        // The lines before the time-out stay logged.
        {"5.001 s after the last frame", {{at(0), {"1"}}, {at(3), {"1"}}, {at(8.001), {nullptr}}},
         true, "00:00:00\n00:00:03\n"},
        {"5 s after the start", {{at(5), {nullptr}}}, false, ""},
        {"5.001 s after the start", {{at(5.001), {nullptr}}}, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pCase);
        meters.clear();
        meterList.clear();
        logfile.str("");
        addMeters({"0"});
        setLineFormat("#e");
        settings.bFileoutput = true;
        EXPECT_EQ(catchCode([&] { run(c.passes); }).iCode, c.bTimeOut ? ERR_TIMEOUT : 0);
        EXPECT_EQ(iPass.load(), c.passes.size());
        EXPECT_EQ(out, c.pLog);
        EXPECT_EQ(logfile.str(), c.pLog);
    }
}

// A meter silent from the start holds the first line up until its silence
// is told; then its column stays empty: its reading from the search is no
// reading of now.
TEST_F(ScriptedLoop, SilentMeterLeavesItsColumnEmptyWhileAnotherDelivers)
{
    addMeters({"7.0", "0.0"});
    setLineFormat("{#v(.1)#u#c#i;}");
    std::vector<Pass> passes;
    for (int t = 0; t <= 12; t += 2)
        passes.push_back({at(t), {nullptr, "1.0"}});
    run(passes);
    EXPECT_EQ(lines(), Lines(5, ";1.0VDC;"));
    EXPECT_EQ(err, "COM0: seit 5 s keine Messdaten, seine Spalten bleiben leer.\n");
}

// Two meters, one unplugged: its last value is repeated until its silence
// is told, then its column is empty until it sends again; the error stream
// says once that it is silent and once that it is back. The summary counts
// its silence from its last frame to its next.
TEST_F(ScriptedLoop, SilentMeterIsNamedOnceAndAgainWhenItReturns)
{
    addMeters({"0.0", "0.0"});
    setLineFormat("{#v(.1);}");
    std::vector<Pass> passes = {{at(0), {"1.0", "2.0"}}};
    for (int t = 1; t <= 8; ++t) {
        passes.push_back({at(t), {"1.0", nullptr}});
        passes.push_back({at(t + 0.5), {"1.0", nullptr}});
    }
    passes.push_back({at(9), {"1.0", "3.0"}});
    run(passes);
    Lines expected(5, "1.0;2.0;");
    expected.insert(expected.end(), 4, "1.0;;");
    expected.push_back("1.0;3.0;");
    EXPECT_EQ(lines(), expected);
    // Silent from 0 on: named 5 seconds after its last frame.
    EXPECT_EQ(err,
              "COM0: seit 5 s keine Messdaten, seine Spalten bleiben leer.\n"
              "COM0: Messdaten kommen wieder.\n");
    ASSERT_EQ(summary.meters.size(), 2u);
    EXPECT_EQ(summary.meters[0].tSilent, 0);
    EXPECT_EQ(summary.meters[1].tSilent, 9000);
    EXPECT_EQ(summary.meters[0].tally.readings(), 18);
    EXPECT_EQ(summary.meters[1].tally.readings(), 2);
}

// Setting the clock moves the time of day in the lines, nothing else: the
// grid, the time-out and the elapsed time go by the steady clock.
TEST_F(ScriptedLoop, WallClockJumpsChangeOnlyTheTimeOfDay)
{
    addMeters({"0.0"});
    setLineFormat("#e #t");
    const Millis HOUR = 3600000;
    run({{at(0), {"1"}},
         {at(1), {"1"}, -HOUR},
         {at(2), {"1"}, -HOUR},
         {at(3), {"1"}, 10000},
         {at(4), {nullptr}, 10000},
         {at(5), {"1"}, 10000}});
    const Millis tWall = WALL_START + T0;
    EXPECT_EQ(lines(), (Lines{"00:00:00 " + timeText(tWall),
                              "00:00:01 " + timeText(tWall + 1000 - HOUR),
                              "00:00:02 " + timeText(tWall + 2000 - HOUR),
                              "00:00:03 " + timeText(tWall + 3000 + 10000),
                              "00:00:05 " + timeText(tWall + 5000 + 10000)}));
}

// Stopped (Ctrl+Z) or held up with the machine for longer than the
// time-out, as a signal or the readers tell: the meters sent all along, so
// no time-out, what was queued before is dropped, and no line shows a
// reading from before the stop: the next waits for both meters.
TEST_F(ScriptedLoop, RunGoesOnAfterAStopWithReadingsFromAfterIt)
{
    addMeters({"0.0", "0.0"});
    setLineFormat("#e {#v(.1);}");
    Pass resumed{at(60), {"9.0", "9.0"}};
    resumed.bResumed = true;
    resumed.bHeldUp = true;
    resumed.tArrived = at(0.5);  // queued before the stop
    run({{at(0), {"1.0", "2.0"}},
         resumed,
         {at(61), {"1.5", nullptr}},
         {at(61.2), {nullptr, "2.5"}},
         {at(62), {nullptr, nullptr}}});
    EXPECT_EQ(lines(), (Lines{"00:00:00 1.0;2.0;", "00:01:02 1.5;2.5;"}));
    EXPECT_EQ(err, "");
}

// A loop held up for 10 s, by a log that took that long to take a line,
// finds the frames of that time waiting: each is written, as if nothing
// had happened. Only a stop of the program, which the readers see, drops
// the frames from before it.
TEST_F(ScriptedLoop, HeldUpLoopWritesEveryFrameOnlyAStopDropsThem)
{
    const struct {
        const char* sCase;
        bool bStopped;
        std::size_t nLines;
    } cases[] = {
        {"held up by its output", false, 1 + 167},
        // What came within the last second of the wait is after the stop.
        {"the program stood still", true, 1 + 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sCase);
        meters.clear();
        meterList.clear();
        addMeters({"0.0"});
        setLineFormat("#v(.1)");
        settings.intervall = 0;
        Pass late{at(11), {"2.0"}};
        late.bHeldUp = true;
        late.bResumed = c.bStopped;
        for (int i = 1; i <= 167; ++i)
            late.queued.push_back(at(1 + i * 0.06));
        run({{at(1), {"1.0"}}, late});
        EXPECT_EQ(lines().size(), c.nLines);
        EXPECT_EQ(err, "");
    }
}

// On the grid, a loop held up writes the lines it owes once it goes on,
// each at its own moment with what had come by then.
TEST_F(ScriptedLoop, HeldUpLoopWritesTheLinesOfTheGridItOwes)
{
    addMeters({"0.0"});
    setLineFormat("#e #v(.1)");
    Pass late{at(11), {"2.0"}};
    late.bHeldUp = true;
    for (double t = 0.5; t <= 10.5; t += 0.5)
        late.queued.push_back(at(t));
    run({{at(0), {"1.0"}}, late});
    Lines expected = {"00:00:00 1.0"};
    for (int i = 1; i <= 11; ++i)
        expected.push_back("00:00:" + std::string(i < 10 ? "0" : "") + std::to_string(i) + " 2.0");
    EXPECT_EQ(lines(), expected);
}

// Frames the readers' queue could not hold for a loop held up longer still
// are lost, and the error stream says how many.
TEST_F(ScriptedLoop, FramesLostToAHeldUpLoopAreSaid)
{
    addMeters({"0.0", "0.0"});
    setLineFormat("{#v(.1);}");
    settings.intervall = 0;
    lostNext = {0, 3};
    run({{at(0), {"1.0", "2.0"}}, {at(1), {"1.5", "2.5"}}});
    EXPECT_EQ(lines(), (Lines{"1.0;2.0;", "1.5;2.5;"}));
    EXPECT_EQ(err, "COM0: 3 Messwerte verloren, die Ausgabe hielt die Messung zu lange auf.\n");
}

TEST_F(ScriptedLoop, SingleLineModeSaysSilenceOnALineOfItsOwn)
{
    addMeters({"0.0", "0.0"});
    setLineFormat("{#v(.1);}");
    settings.bSingleLine = true;
    run({{at(0), {"1.0", "2.0"}}, {at(5), {"1.0", nullptr}}, {at(6), {"1.5", nullptr}}});
    EXPECT_EQ(out, CR + "1.0;2.0;\n" + CR + "1.0;;" + CR + "1.5;;");
}

TEST_F(ScriptedLoop, SingleLineRedrawsInPlaceWhileTheLogGetsEveryLine)
{
    addMeters({"0.0"});
    setLineFormat("{#v(.1)}");
    settings.bSingleLine = true;
    settings.bFileoutput = true;
    run({{at(0), {"1.5"}}, {at(1), {"2.5"}}, {at(1.5), {"3.5"}}});
    EXPECT_EQ(out, CR + "1.5" + CR + "2.5");
    EXPECT_EQ(logfile.str(), "1.5\n2.5\n");
}

// A tab moves the cursor without wiping what it passes, and a shorter line
// leaves the end of a longer one: the single line covers all of the last.
TEST_F(ScriptedLoop, SingleLineLeavesNothingOfTheLineBefore)
{
    addMeters({"0.0"});
    setLineFormat("#v(.3)\t#u");
    settings.bSingleLine = true;
    settings.intervall = 0;
    run({{at(0), {"123.4,mV"}}, {at(0.1), {"1.2"}}, {at(0.2), {"1.2,mV"}}});
    EXPECT_EQ(out, CR + "123.400 mV" + CR + "1.200   V \b" + CR + "1.200   mV");
}

TEST(ConsoleWriterText, ExpandsTabsAndCoversTheLineBefore)
{
    const struct {
        const char* pText;
        std::size_t iDrawn;
        std::string shown;
    } cases[] = {
        {"a\tb", 0, "a       b"},
        {"12345678\tx", 0, "12345678        x"},
        {"\t", 3, "        "},
        {"ab", 5, "ab   \b\b\b"},
        {"abc", 3, "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pText);
        EXPECT_EQ(ConsoleWriter::inPlaceText(c.pText, c.iDrawn), c.shown);
    }
}

TEST_F(ScriptedLoop, StopBeforeTheFirstFrameWritesNothing)
{
    addMeters({"0.0"});
    settings.bFileoutput = true;
    bStop = true;
    run({{at(0), {"1.0"}}});
    EXPECT_EQ(out, "");
    EXPECT_EQ(logfile.str(), "");
    EXPECT_EQ(iPass.load(), 0u);
}

TEST_F(ScriptedLoop, StopStillWritesTheLineOfTheFramesBeforeIt)
{
    addMeters({"0.0", "0.0"});
    setLineFormat("{#v(.1);}");
    settings.bFileoutput = true;
    iStopInPass = 2;
    run({{at(0), {"1.0", "2.0"}}, {at(1), {"1.5", "2.5"}}, {at(2), {"1.7", "2.7"}}});
    EXPECT_EQ(lines(), (Lines{"1.0;2.0;", "1.5;2.5;"}));
    EXPECT_EQ(logfile.str(), out);
}

TEST_F(ScriptedLoop, BadLineTemplateFailsAtTheFirstDueLineBeforeWritingIt)
{
    addMeters({"0.0"});
    setLineFormat("#v #x(5) rest");
    settings.bFileoutput = true;
    EXPECT_EQ(errorText<AppTextError>(
                  [&] { run({{at(0), {nullptr}}, {at(0.5), {"1.0"}}, {at(1), {"1.0"}}}); }),
              "illegal tag (5) rest");
    EXPECT_EQ(iPass.load(), 2u);
    EXPECT_EQ(out, "");
    EXPECT_EQ(logfile.str(), "");
}

TEST_F(ScriptedLoop, LinesOfAnyLengthAreWrittenWholeAndAlone)
{
    addMeters({"0", "0", "0", "0"});
    setLineFormat("{#v(20.1)}");
    settings.intervall = 0;
    settings.bFileoutput = true;
    run({{at(0), {"1", "1", "1", "1"}},
         {at(0.1), {"1234", "1234", "1234", "1234"}},
         {at(0.2), {"1", "1", "1", "1"}}});
    const std::string sWide = std::string(20 - 6, ' ') + "1234.0";
    const std::string sNarrow = std::string(20 - 3, ' ') + "1.0";
    EXPECT_EQ(lines(), (Lines{sNarrow + sNarrow + sNarrow + sNarrow, sWide + sWide + sWide + sWide,
                              sNarrow + sNarrow + sNarrow + sNarrow}));
    EXPECT_EQ(logfile.str(), out);
}

// The log file comes first: a line it did not take is not shown either,
// and the run ends.
TEST_F(ScriptedLoop, FailingLogWriteEndsTheRunWithWriteError)
{
    LogFile full;
    full.open("/dev/full");
    addMeters({"0.0"});
    setLineFormat("{#v(.1)}");
    settings.bFileoutput = true;
    script = {{at(0), {"1.5"}}, {at(1), {"2.5"}}};
    tClock = T0;
    MeasureLoop loop(settings, meterList, full, scriptHooks());
    EXPECT_EQ(catchCode([&] { loop.run(); }).iCode, ERR_LOGFILE_WRITE);
    EXPECT_EQ(screen->out(), "");
    EXPECT_EQ(iPass.load(), 1u);
}

// The log gets every line while the console stands still, and no
// time-out comes of it; the console gets the lines once it moves again.
TEST_F(ScriptedLoop, StalledConsoleHoldsUpNeitherTheLogNorTheMeters)
{
    addMeters({"0"});
    setLineFormat("{#v(.0)}");
    settings.intervall = 0;
    settings.bFileoutput = true;
    std::vector<Pass> passes;
    for (int i = 1; i <= 200; ++i)
        passes.push_back({at(i * 0.06), {"1"}});
    screen->hold(ConsoleStream::STDOUT);
    std::string sLogWhenReleased;
    std::thread releaser([&] {
        while (iPass < passes.size())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        sLogWhenReleased = logfile.str();
        screen->release();
    });
    script = passes;
    iPass = 0;
    tClock = T0;
    MeasureLoop loop(settings, meterList, logfile, scriptHooks());
    EXPECT_EQ(catchCode([&] { loop.run(); }).iCode, 0);
    releaser.join();
    std::string sExpected;
    for (int i = 1; i <= 200; ++i)
        sExpected += "1\n";
    EXPECT_EQ(sLogWhenReleased, sExpected);
    EXPECT_EQ(screen->out(), sExpected);
}

TEST(ConsoleWriterQueue, DropsLinesOfAFullQueueAndSaysHowManyOnce)
{
    auto screen = std::make_shared<ConsoleCapture>();
    screen->hold(ConsoleStream::STDOUT);
    {
        ConsoleWriter console(false, true, screen);
        console.line("first");
        screen->awaitWaiter();
        for (std::size_t i = 0; i < ConsoleWriter::MAX_WAITING + 10; ++i)
            console.line("x");
        screen->release();
        console.finish();
    }
    EXPECT_EQ(screen->out().size(), std::string("first\n").size() + 2 * ConsoleWriter::MAX_WAITING);
    EXPECT_EQ(screen->err(), "Die Konsole stand still: 10 Zeilen stehen nur in der Log-Datei.\n");
}

// A console that takes nothing at the end of a run (a pager nobody
// scrolls, a pipe into a program that reads no more) is given up within
// bounds: what waits is counted, the messages still go to an error stream
// that takes them, and the thread leaves its write, or is left in it with
// nothing of the writer's that goes with the writer.
TEST(ConsoleWriterEnd, ConsoleThatTakesNothingIsGivenUpInBounds)
{
    const std::string GIVEN_UP = "Die Konsole nimmt nichts mehr an, ihre Ausgabe wurde aufgegeben";
    const struct {
        const char* sCase;
        ConsoleStream held;
        bool bUnbreakable;
        bool bLogged;
        std::string sErr;
    } cases[] = {
        {"output held", ConsoleStream::STDOUT, false, true,
         "M\n" + GIVEN_UP + ": 6 Zeilen stehen nur in der Log-Datei.\n"},
        {"output held, no log", ConsoleStream::STDOUT, false, false,
         "M\n" + GIVEN_UP + ": 6 Zeilen wurden nicht angezeigt.\n"},
        {"a write the system does not break off", ConsoleStream::STDOUT, true, true,
         "M\n" + GIVEN_UP + ": 6 Zeilen stehen nur in der Log-Datei.\n"},
        // Nothing more can be said where the thread waits.
        {"error stream held", ConsoleStream::STDERR, false, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sCase);
        auto screen = std::make_shared<ConsoleCapture>();
        screen->hold(c.held, c.bUnbreakable);
        const auto tStart = std::chrono::steady_clock::now();
        {
            ConsoleWriter console(false, c.bLogged, screen);
            if (c.held == ConsoleStream::STDERR)
                console.message("first");
            else
                console.line("first");
            screen->awaitWaiter();
            for (int i = 0; i < 5; ++i)
                console.line("x");
            console.message("M");
        }
        const auto tTaken = std::chrono::steady_clock::now() - tStart;
        EXPECT_LT(tTaken, std::chrono::milliseconds(ConsoleWriter::FINISH_WAIT_MS +
                                                    ConsoleWriter::BREAK_OFF_WAIT_MS + 500));
        EXPECT_EQ(screen->err(), c.sErr);
        EXPECT_EQ(screen->out(), "");
        if (c.bUnbreakable) {
            // The writer is gone; its thread comes back to what it holds.
            EXPECT_GT(screen->giveUps(), 1) << "broken off once only";
            screen->release();
            screen->awaitReturned(1);
        } else {
            // Its own write, and what was said after it.
            EXPECT_EQ(screen->returned(), c.held == ConsoleStream::STDERR ? 1 : 3);
        }
    }
}
