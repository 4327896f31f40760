// Header and data lines as the console shows them and the log file keeps
// them, the file name, single-line mode, and the errors of a running log.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <fstream>
#include <regex>
#include <sstream>
#include <map>

#include "consoletext.h"
#include "e2efixture.h"
#include "jsonquery.h"
#include "tallyvoltcommand.h"
#include "textparts.h"

namespace {

using LoggingE2e = E2eTest;

const std::vector<std::string> METERS_3_7 = {"--rate", "10", "--meter", "3=1.234,V,DC",
                                             "--meter", "7=-0.5,mV,AC,hold"};

// Templates without clock tags, so every byte is known in advance.
const std::vector<std::string> FIXED_TEMPLATES = {"-h", "Nr.{\t#p [#u]}", "-l",
                                                  "#n{\t#v(6,3) #u #c #i}"};
const std::string FIXED_HEADER = "Nr.\tCOM3 [V]\tCOM7 [mV]\n";

std::string fixedLine(int n)
{
    return std::to_string(n) + "\t 1,234 V DC \t-0,500 mV AC hold\n";
}

std::string fixedLines(int iFirst, int iLast)
{
    std::string s;
    for (int n = iFirst; n <= iLast; ++n)
        s += fixedLine(n);
    return s;
}

// A line as the single-line console shows it: tabs as blanks to the next
// stop of 8, so that nothing of the line before shows through.
std::string expandTabs(const std::string& sLine)
{
    std::string sShown;
    for (char c : sLine)
        if (c == '\t')
            sShown.append(8 - sShown.size() % 8, ' ');
        else
            sShown += c;
    return sShown;
}

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(LoggingE2e, ConsoleAndLogFileHoldTheSameLines)
{
    startMeters(METERS_3_7);
    auto console = run(with({"COM3", "COM7", "-i", "0", "-f", "log.txt"}, FIXED_TEMPLATES));
    ASSERT_TRUE(console->waitFor(fixedLine(3), START_MS)) << console->output();
    console->type("q");
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));

    const std::string out = console->output();
    EXPECT_NE(out.find(ANNOUNCEMENT + "Log-Datei: log.txt\n" + STARS), std::string::npos) << out;
    const std::string sShown = afterAnnouncement(out);
    const int nLines = countLines(sShown) - 1;
    ASSERT_GE(nLines, 3);
    EXPECT_EQ(sShown, FIXED_HEADER + fixedLines(1, nLines));
    // Only header and data lines, each with its line end.
    EXPECT_EQ(work.read("log.txt"), sShown);
}

TEST_F(LoggingE2e, DefaultTemplates)
{
    startMeters({"--meter", "3=1.5,V,DC", "--meter", "5=0.154,mV"});
    auto console = run({});
    ASSERT_TRUE(console->waitFor("\n2\t", START_MS)) << console->output();
    console->type("q");
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));

    const std::string sShown = afterAnnouncement(console->output());
    static const std::regex EXPECTED(
        "Start am [1-3]?[0-9]\\.1?[0-9]\\.20[0-9][0-9] um [0-2][0-9]:[0-5][0-9]:[0-5][0-9] Uhr\n"
        "Nr\\.\tZeit\t\tCOM3 \\[V\\]\tCOM5 \\[mV\\]\t\n"
        "1\t00:00:0[0-9]\t  1\\.5\tV\t0\\.154\tmV\t\n"
        "2\t00:00:0[0-9]\t  1\\.5\tV\t0\\.154\tmV\t\n"
        "([0-9]+\t00:00:0[0-9]\t  1\\.5\tV\t0\\.154\tmV\t\n)*");
    EXPECT_TRUE(std::regex_match(sShown, EXPECTED)) << sShown;
}

TEST_F(LoggingE2e, DashSuppressesTheHeader)
{
    startMeters(METERS_3_7);
    auto console = run({"COM3", "COM7", "-i", "0", "-f", "log.txt", "-h", "-x",
                        "-l", FIXED_TEMPLATES[3]});
    ASSERT_TRUE(console->waitFor(fixedLine(1), START_MS)) << console->output();
    console->type("q");
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));
    const std::string sShown = afterAnnouncement(console->output());
    EXPECT_EQ(sShown, fixedLines(1, countLines(sShown)));
    EXPECT_EQ(work.read("log.txt"), sShown);
}

TEST_F(LoggingE2e, StarNamesTheFileByDateAndTime)
{
    startMeters(METERS_3_7);
    const time_t tBefore = std::time(nullptr);
    auto console = run(with({"COM3", "-f", "*"}, FIXED_TEMPLATES));
    ASSERT_TRUE(console->waitFor(STARS_LINE, START_MS)) << console->output();
    const time_t tAfter = std::time(nullptr);
    console->type("q");
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));

    std::smatch match;
    const std::string out = console->output();
    ASSERT_TRUE(std::regex_search(out, match, std::regex("Log-Datei: (dt9062_[0-9]{8}_[0-9]{6}\\.txt)\n")))
        << out;
    const std::string sName = match[1];
    bool bInRun = false;
    for (time_t t = tBefore; t <= tAfter; ++t) {
        char sExpected[40];
        std::strftime(sExpected, sizeof sExpected, "dt9062_%Y%m%d_%H%M%S.txt", std::gmtime(&t));
        bInRun = bInRun || sName == sExpected;
    }
    EXPECT_TRUE(bInRun) << sName;
    EXPECT_EQ(work.read(sName), afterAnnouncement(out));
}

TEST_F(LoggingE2e, SingleLineRedrawsInPlace)
{
    startMeters(METERS_3_7);
    auto console = run(with({"COM3", "COM7", "-s", "-i", "0", "-f", "log.txt"}, FIXED_TEMPLATES));
    std::string sThird = fixedLine(3);
    sThird.pop_back();
    ASSERT_TRUE(console->waitFor(expandTabs(sThird), START_MS)) << console->output();
    console->type("q");
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));

    const std::string sLog = work.read("log.txt");
    const int nLines = countLines(sLog) - 1;
    ASSERT_GE(nLines, 3);
    EXPECT_EQ(sLog, FIXED_HEADER + fixedLines(1, nLines));
    // Each line drawn over the one before, and one line end at the end.
    std::string sDrawn = FIXED_HEADER;
    for (int n = 1; n <= nLines; ++n) {
        std::string sLine = fixedLine(n);
        sLine.pop_back();
        sDrawn += BACK_TO_START + expandTabs(sLine);
    }
    EXPECT_EQ(afterAnnouncement(console->output()), sDrawn + "\n");
}

// Standard output on the terminal is all it takes (tallyvolt -s
// 2>fehler.txt): the lines are drawn in place all the same. The search
// text, without its spinner, stands on a line of its own; the file gets
// what the error stream says.
TEST_F(LoggingE2e, SingleLineRedrawsInPlaceWithTheErrorStreamInAFile)
{
    startMeters(METERS_3_7);
    ConsoleRun console(shellCommand(ports.path(), "/bin/sh", "-c",
                                    "exec \"$0\" \"$@\" 2>fehler.txt"),
                       with({"COM3", "COM7", "-s", "-i", "0"}, FIXED_TEMPLATES), work.path());
    std::string sThird = fixedLine(3);
    sThird.pop_back();
    ASSERT_TRUE(console.waitFor(expandTabs(sThird), START_MS)) << console.output();
    console.type("q");
    EXPECT_TRUE(exitedWith(console.waitExit(EXIT_MS), 0));

    const std::string sShown = console.output();
    const std::string sSearch = "Suche DT-9062\nSuche DT-9062\n";
    const std::string sDrawnFrom = expectBanner(sShown) + sSearch + FIXED_HEADER;
    ASSERT_EQ(sShown.compare(0, sDrawnFrom.size(), sDrawnFrom), 0) << sShown;
    const std::string sRun = sShown.substr(sDrawnFrom.size());
    std::string sDrawn;
    for (std::size_t n = 1; n <= occurrences(sRun, BACK_TO_START); ++n) {
        std::string sLine = fixedLine(static_cast<int>(n));
        sLine.pop_back();
        sDrawn += BACK_TO_START + expandTabs(sLine);
    }
    EXPECT_GE(occurrences(sRun, BACK_TO_START), 3u);
    EXPECT_EQ(sRun, sDrawn + "\n");
    EXPECT_EQ(withoutSummary(work.read("fehler.txt")), ANNOUNCEMENT + STARS);
}

TEST_F(LoggingE2e, TimeOutAfterMeterFallsSilentKeepsTheLog)
{
    startMeters(METERS_3_7);
    auto console = run(with({"COM3", "COM7", "-i", "0", "-f", "log.txt"}, FIXED_TEMPLATES));
    ASSERT_TRUE(console->waitFor(fixedLine(2), START_MS)) << console->output();
    meters->toggleSilence();
    const auto tSilent = std::chrono::steady_clock::now();
    const std::string sError = "\nTimeout; Keine Messdaten empfangen.\n";
    ASSERT_TRUE(console->waitFor(sError, 10000)) << console->output();
    const double dWaited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - tSilent).count();
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 1));
    EXPECT_TRUE(sameSettings(console->settingsNow(), console->settingsBefore()));

    // More than 5 whole clock seconds after the last frame, which came at
    // most one frame period (0.1 s) from the silencing, and not much more.
    EXPECT_GT(dWaited, 4.8);
    EXPECT_LT(dWaited, 8.0);
    // Before the end, each silent meter is named once.
    const std::string sSilence =
        "COM3: seit 5 s keine Messdaten, seine Spalten bleiben leer.\n"
        "COM7: seit 5 s keine Messdaten, seine Spalten bleiben leer.\n";
    const std::string sShown = afterAnnouncement(console->output());
    const int nLines = countLines(sShown) - 5;
    ASSERT_GE(nLines, 2);
    EXPECT_EQ(sShown, FIXED_HEADER + fixedLines(1, nLines) + sSilence + sError);
    EXPECT_EQ(work.read("log.txt"), FIXED_HEADER + fixedLines(1, nLines));
}

// The adapter of one of two meters is pulled and plugged in again: the
// lines go on with its last reading, the error stream says both, and the
// meter is read again under its old name.
TEST_F(LoggingE2e, MeterPluggedInAgainIsReadAgain)
{
    startMeters({"--rate", "10", "--meter", "7=-0.5,mV,AC,hold"});
    auto pMeter3 = std::make_unique<MeterSim>(
        ports.path(), std::vector<std::string>{"--rate", "10", "--meter", "3=1.234,V,DC"});
    auto console = run(with({"COM3", "COM7", "-i", "0", "-f", "log.txt"}, FIXED_TEMPLATES));
    ASSERT_TRUE(console->waitFor(fixedLine(2), START_MS)) << console->output();

    pMeter3.reset();  // its terminal and its entry in the port folder go
    const std::string sSilent =
        "COM3: seit 5 s keine Messdaten, seine Spalten bleiben leer.\n";
    ASSERT_TRUE(console->waitFor(sSilent, 10000)) << console->output();
    pMeter3 = std::make_unique<MeterSim>(
        ports.path(), std::vector<std::string>{"--rate", "10", "--meter", "3=2.5,V,DC"});
    ASSERT_TRUE(console->waitFor("COM3: Messdaten kommen wieder.\n", 10000)) << console->output();
    const std::string sBack = "\t 2,500 V DC \t-0,500 mV AC hold\n";
    ASSERT_TRUE(console->waitFor(sBack, 5000)) << console->output();
    console->type("q");
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));

    // The log kept every line with both columns, the warnings stayed out.
    const std::string sLog = work.read("log.txt");
    EXPECT_EQ(sLog.find("COM3:"), std::string::npos);
    EXPECT_NE(sLog.find(fixedLine(2)), std::string::npos);
    EXPECT_NE(sLog.find(sBack), std::string::npos);
}

// A typo in a template ends the start-up before the log file is touched.
TEST_F(LoggingE2e, BadTemplateLeavesTheLogFileAlone)
{
    startMeters(METERS_3_7);
    const std::string sOld = "yesterday's measurements\n";
    const struct {
        std::vector<std::string> args;
        std::string sError;
    } cases[] = {
        {{"-f", "keep.txt", "-l", "#q", "COM3"}, "illegal tag "},
        {{"-h", "#n {#p} #x(1)", "-f", "keep.txt", "COM3", "COM7"}, "illegal tag (1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sError);
        std::ofstream(work.path() + "/keep.txt", std::ios::binary) << sOld;
        auto console = run(c.args);
        EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 1));
        const std::string out = withoutSpinner(console->output());
        EXPECT_EQ(out.substr(out.rfind(BACK_TO_START) + BACK_TO_START.size()),
                  "\n" + c.sError + "\n");
        EXPECT_EQ(work.read("keep.txt"), sOld);
    }
}

// A meter at the line's limit beside two slow ones, which set the pace of
// the passes: each line shows what the fast one shows now, so its count
// climbs at its own rate, not by one frame a pass.
TEST_F(LoggingE2e, FastMeterBesideSlowOnesIsLoggedCurrent)
{
    startMeters({"--meter", "4=1.5,V", "--meter", "5=2.5,V"});
    MeterSim fast(ports.path(), {"--rate", "max", "--meter", "3=count,V"});
    auto console = run({"COM3", "COM4", "COM5", "-h", "-", "-l", "#e(hhmmss) {#v(.0);}"});
    ASSERT_TRUE(console->waitFor("\n000008 ", START_MS + 10000)) << console->output();
    console->type("q");
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));

    // The count of the first line of each second.
    std::map<int, long> countAt;
    std::istringstream lines(afterAnnouncement(console->output()));
    for (std::string s; std::getline(lines, s);) {
        if (s.size() > 7 && s[6] == ' ')
            countAt.emplace(std::stoi(s.substr(0, 6)), std::stol(s.substr(7)));
    }
    ASSERT_TRUE(countAt.count(3) && countAt.count(8)) << console->output();
    // About 17 frames a second; one frame a pass would give about 2.5.
    const double dRate = (countAt[8] - countAt[3]) / 5.0;
    EXPECT_GT(dRate, 12.0) << console->output();
    EXPECT_LT(dRate, 22.0) << console->output();
}

TEST_F(LoggingE2e, FailedLogWriteIsAnError)
{
    startMeters(METERS_3_7);
    auto console = run(with({"COM3", "COM7", "-f", "/dev/full"}, FIXED_TEMPLATES));
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 1));
    EXPECT_EQ(withoutSummary(after(console->output(), "Log-Datei: /dev/full\n" + STARS)),
              FIXED_HEADER + "\nFehler beim Schreiben in Log-Datei\n");
}

// A disk that fills up in the middle of a line (here a limit on the file's
// size, which fails a write the same way): the log ends with its last whole
// line, so that a JSON reader reads it to its end.
TEST_F(LoggingE2e, FullDiskLeavesNoHalfLine)
{
    if (!jsonQueryAvailable())
        GTEST_SKIP() << "jq is not installed";
    startMeters(METERS_3_7);
    ConsoleRun console(shellCommand(ports.path(), "/bin/sh", "-c",
                                    "ulimit -f 2; trap '' XFSZ; exec \"$0\" \"$@\""),
                       {"COM3", "COM7", "--json", "-i", "0", "-f", "log.json"}, work.path());
    EXPECT_TRUE(exitedWith(console.waitExit(EXIT_MS), 1));
    EXPECT_NE(console.output().find("\nFehler beim Schreiben in Log-Datei\n"), std::string::npos)
        << console.output();
    const std::string sLog = work.read("log.json");
    ASSERT_FALSE(sLog.empty());
    EXPECT_EQ(sLog.back(), '\n');
    const JsonQuery numbers = queryJson(".n", sLog);
    EXPECT_EQ(numbers.iStatus, 0) << sLog;
    EXPECT_EQ(numbers.sOut.substr(0, 4), "1\n2\n") << sLog;
}

TEST_F(LoggingE2e, LogFolderRemovedDuringTheRunIsAnError)
{
    startMeters(METERS_3_7);
    const std::string sFolder = work.path() + "/logs";
    ASSERT_EQ(mkdir(sFolder.c_str(), 0755), 0);
    auto console = run(with({"COM3", "COM7", "-i", "0", "-f", "logs/log.txt"}, FIXED_TEMPLATES));
    ASSERT_TRUE(console->waitFor(fixedLine(2), START_MS)) << console->output();
    // The program still holds the file: writing to it goes on succeeding.
    ASSERT_EQ(unlink((sFolder + "/log.txt").c_str()), 0);
    ASSERT_EQ(rmdir(sFolder.c_str()), 0);
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 1));
    const std::string sShown = afterAnnouncement(console->output());
    const std::string sError = "\nFehler beim Schreiben in Log-Datei\n";
    ASSERT_GE(sShown.size(), sError.size());
    EXPECT_EQ(sShown.substr(sShown.size() - sError.size()), sError) << sShown;
}

// Renamed mid-run (mv log.txt moved.txt), the log is still the log: the
// run goes on, and the moved file holds every line.
TEST_F(LoggingE2e, LogMovedDuringTheRunIsStillTheLog)
{
    startMeters(METERS_3_7);
    auto console = run(with({"COM3", "COM7", "-i", "0", "-f", "log.txt"}, FIXED_TEMPLATES));
    ASSERT_TRUE(console->waitFor(fixedLine(2), START_MS)) << console->output();
    ASSERT_EQ(rename((work.path() + "/log.txt").c_str(), (work.path() + "/moved.txt").c_str()), 0);
    ASSERT_TRUE(console->waitFor(fixedLine(4), START_MS)) << console->output();
    console->type("q");
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));
    EXPECT_EQ(work.read("moved.txt"), afterAnnouncement(console->output()));
    EXPECT_FALSE(work.has("log.txt"));
}

// An interval beyond what -i can take is cut to its limit, and said; the
// first line comes at once as with any interval.
TEST_F(LoggingE2e, IntervalBeyondTheLimitIsCutAndSaid)
{
    startMeters(METERS_3_7);
    auto console = run(with({"COM3", "COM7", "-i", "99999999999"}, FIXED_TEMPLATES));
    ASSERT_TRUE(console->waitFor(FIXED_HEADER + fixedLine(1), START_MS)) << console->output();
    console->type("q");
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));
    EXPECT_NE(console->output().find(
                  "\nOption -i \"99999999999\": zu gro\xE1, das Intervall ist 2147483 s.\n"),
              std::string::npos)
        << console->output();
}

TEST_F(LoggingE2e, Utf8ConsoleGetsConvertedTextLogKeepsCodePage850)
{
    startMeters({"--meter", "3=21.5,degC"});
    auto console = run({"COM3", "-i", "0", "-f", "log.txt", "-h", "#p [#u]", "-l", "#v #u"},
                       "C.UTF-8");
    ASSERT_TRUE(console->waitFor("21.5 \xc2\xb0" "C\n", START_MS)) << console->output();
    console->type("q");
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));

    const std::string sLog = work.read("log.txt");
    const int nLines = countLines(sLog) - 1;
    ASSERT_GE(nLines, 1);
    std::string sExpected = "COM3 [\xf8" "C]\n";
    for (int n = 0; n < nLines; ++n)
        sExpected += "21.5 \xf8" "C\n";
    EXPECT_EQ(sLog, sExpected);

    // What a console in code page 850 would have shown, in UTF-8.
    const std::string out = withoutSummary(withoutSpinner(console->output()));
    EXPECT_NE(out.find(cp850ToUtf8("Datenlogger f\x81r Digitalmultimeter")), std::string::npos);
    EXPECT_EQ(out.substr(bannerEnd(out)),
              SEARCH + BACK_TO_START
                  + cp850ToUtf8(ANNOUNCEMENT + "Log-Datei: log.txt\n" + STARS + sExpected));
}

}  // namespace
