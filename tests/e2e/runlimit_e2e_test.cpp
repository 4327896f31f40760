// Runs that end by themselves (--duration, --count) and one that outlives
// a pause of its meter (--wait).

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "e2efixture.h"
#include "textparts.h"

namespace {

using RunLimitE2e = E2eTest;

const std::vector<std::string> METER_3 = {"--rate", "10", "--meter", "3=1.234,V,DC"};
const std::string TIMEOUT = "Timeout; Keine Messdaten empfangen.";
const std::string SILENT =
    "COM3: seit 5 s keine Messdaten, seine Spalten bleiben leer.\n";
const std::string BACK = "COM3: Messdaten kommen wieder.\n";

std::string numberLines(int iFirst, int iLast)
{
    std::string s;
    for (int n = iFirst; n <= iLast; ++n)
        s += std::to_string(n) + "\n";
    return s;
}

// Ended as a key ends it: status 0, the log complete, the terminal as it
// was; after the time asked for, counted from the run's start.
TEST_F(RunLimitE2e, DurationEndsTheRunAfterItsTime)
{
    startMeters(METER_3);
    const double msStart = monotonicMs();
    auto console = run({"--duration", "3", "-i", "0", "-f", "log.txt", "-h", "-", "-l", "#n",
                        "COM3"});
    ASSERT_TRUE(console->waitFor(STARS, START_MS)) << console->output();
    const double msRun = monotonicMs();
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0)) << console->output();
    const double msEnd = monotonicMs();
    EXPECT_GT(msEnd - msStart, 3000.0);
    EXPECT_LT(msEnd - msRun, 4500.0);
    EXPECT_TRUE(sameSettings(console->settingsNow(), console->settingsBefore()));

    const std::string sShown = afterAnnouncement(console->output());
    EXPECT_EQ(sShown.find(TIMEOUT), std::string::npos);
    const int nLines = countLines(sShown);
    // Ten frames a second for about three seconds.
    EXPECT_GE(nLines, 15);
    EXPECT_EQ(sShown, numberLines(1, nLines));
    EXPECT_EQ(work.read("log.txt"), numberLines(1, nLines));
}

// Exactly N data lines, then the end; minutes and hours are read too.
TEST_F(RunLimitE2e, CountEndsTheRunAfterItsLines)
{
    startMeters(METER_3);
    auto console = run({"COM3", "-i", "0", "--count", "5", "--duration", "2h", "-f", "log.txt",
                        "-h", "Nr.", "-l", "#n"});
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0)) << console->output();
    EXPECT_EQ(afterAnnouncement(console->output()), "Nr.\n" + numberLines(1, 5));
    EXPECT_EQ(work.read("log.txt"), "Nr.\n" + numberLines(1, 5));
}

// The meter's simulator stopped for 8 s, beyond the 5-second time-out, and
// continued: the run says so as it does for one of several meters, and
// goes on until the key.
TEST_F(RunLimitE2e, WaitOutlivesAPauseOfEveryMeter)
{
    startMeters(METER_3);
    auto console = run({"--wait", "COM3", "-i", "0", "-f", "log.txt", "-h", "-", "-l", "#n"});
    ASSERT_TRUE(console->waitFor("\n3\n", START_MS)) << console->output();
    meters->signal(SIGSTOP);
    std::this_thread::sleep_for(std::chrono::seconds(8));
    console->waitFor(SILENT, 100);
    EXPECT_EQ(console->waitExit(0), -1) << "the run ended: " << console->output();
    meters->signal(SIGCONT);
    ASSERT_TRUE(console->waitFor(BACK, 5000)) << console->output();
    const int nBefore = countLines(afterAnnouncement(console->output()));
    ASSERT_TRUE(console->waitUntil(
        [&](const std::string& out) { return countLines(afterAnnouncement(out)) >= nBefore + 5; },
        5000))
        << console->output();
    console->type("q");
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0)) << console->output();

    const std::string sShown = afterAnnouncement(console->output());
    EXPECT_EQ(sShown.find(TIMEOUT), std::string::npos);
    const size_t iSilent = sShown.find(SILENT);
    const size_t iBack = sShown.find(BACK);
    ASSERT_NE(iSilent, std::string::npos) << sShown;
    ASSERT_NE(iBack, std::string::npos) << sShown;
    EXPECT_LT(iSilent, iBack);
    // The log holds the data lines alone, numbered without a gap.
    const std::string sLog = work.read("log.txt");
    EXPECT_EQ(sLog, numberLines(1, countLines(sLog)));
}

// A bad value ends the start-up as a template that is too long does.
TEST_F(RunLimitE2e, BadValueEndsTheStartUpSayingWhatFits)
{
    const struct {
        std::vector<std::string> args;
        std::string sText;
    } cases[] = {
        {{"--duration", "3d", "COM3"},
         "Option --duration: ung\x81ltige Zeit \"3d\" (Sekunden, oder mit s, m, h: 90, 15m, 8h).\n"},
        {{"COM3", "--count", "0"},
         "Option --count: ung\x81ltige Anzahl \"0\" (eine ganze Zahl ab 1).\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sText);
        auto console = run(c.args);
        EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 1));
        const std::string& out = console->output();
        EXPECT_EQ(out, expectBanner(out) + "\n" + c.sText);
    }
}

}  // namespace
