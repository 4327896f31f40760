// The search as a user meets it: stopped by Ctrl+C while a silent port is
// probed, and with standard output in a file instead of on the console.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "e2efixture.h"
#include "tallyvoltcommand.h"

namespace {

using SearchE2e = E2eTest;

struct StopCase {
    const char* sName;
    int iSignal;
    bool bTyped;  // Ctrl+C on the keyboard rather than kill
};

void PrintTo(const StopCase& c, std::ostream* os)
{
    *os << c.sName;
}

class StopDuringTheProbe : public E2eTest, public testing::WithParamInterface<StopCase> {};

// A silent port keeps the probe waiting for 2 s; the signal must not wait
// for them, nor reach the log file's opening.
TEST_P(StopDuringTheProbe, EndsAtOnceWithItsStatusAndTheTerminalBack)
{
    PtyPair silent;
    ports.link(3, silent.slavePath());
    auto console = run({"COM3", "-f", "log.txt"});
    ASSERT_TRUE(console->waitFor(SEARCH, START_MS)) << console->output();
    // Well into the probe.
    ASSERT_FALSE(console->waitFor(ANNOUNCEMENT, 300));
    const double tStop = monotonicMs();
    if (GetParam().bTyped)
        console->type("\x03");
    else
        console->signal(GetParam().iSignal);

    EXPECT_TRUE(killedBy(console->waitExit(EXIT_MS), GetParam().iSignal));
    EXPECT_LT(monotonicMs() - tStop, 500.0);
    EXPECT_TRUE(sameSettings(console->settingsNow(), console->settingsBefore()));
    EXPECT_EQ(console->output().find("Messung"), std::string::npos) << console->output();
    EXPECT_EQ(console->output().find("Kein Multimeter"), std::string::npos);
    EXPECT_FALSE(work.has("log.txt"));
}

INSTANTIATE_TEST_SUITE_P(E2e, StopDuringTheProbe,
                         testing::Values(StopCase{"CtrlC", SIGINT, true},
                                         StopCase{"Term", SIGTERM, false},
                                         StopCase{"HangUp", SIGHUP, false}),
                         [](const testing::TestParamInfo<StopCase>& info) {
                             return info.param.sName;
                         });

// Without port words every port is searched; Ctrl+C ends that search too.
TEST_F(SearchE2e, CtrlCEndsTheSearchOfAllPorts)
{
    PtyPair silent3;
    PtyPair silent4;
    ports.link(3, silent3.slavePath());
    ports.link(4, silent4.slavePath());
    auto console = run({"-f", "log.txt"});
    ASSERT_TRUE(console->waitFor(SEARCH, START_MS)) << console->output();
    ASSERT_FALSE(console->waitFor(ANNOUNCEMENT, 300));
    const double tStop = monotonicMs();
    console->type("\x03");
    EXPECT_TRUE(killedBy(console->waitExit(EXIT_MS), SIGINT));
    EXPECT_LT(monotonicMs() - tStop, 500.0);
    EXPECT_TRUE(sameSettings(console->settingsNow(), console->settingsBefore()));
    EXPECT_EQ(console->output().find("Kein Multimeter"), std::string::npos) << console->output();
    EXPECT_FALSE(work.has("log.txt"));
}

// A file keeps every byte: no spinner and no backspaces in it, and the
// console, which gets the error stream alone, no spinner left behind.
TEST_F(SearchE2e, RedirectedOutputGetsNoSpinnerAndNoBackspaces)
{
    startMeters({"--rate", "10", "--meter", "3=1.234,V,DC", "--meter", "4=2.5,V,DC"});
    ConsoleCommand command = tallyvoltCommand(ports.path());
    command.sStdoutFile = "out.txt";
    ConsoleRun console(command, {"COM3", "COM4", "-h", "-", "-l", "#n"}, work.path());
    // The console shows nothing while the lines go to the file.
    const double tStart = monotonicMs();
    while (work.read("out.txt").find("\n2\n") == std::string::npos && monotonicMs() - tStart < START_MS)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    console.type("q");
    EXPECT_TRUE(exitedWith(console.waitExit(EXIT_MS), 0));

    const std::string sOut = work.read("out.txt");
    EXPECT_EQ(sOut.find('\b'), std::string::npos);
    const std::string sBanner = expectBanner(sOut);
    EXPECT_EQ(sOut.substr(sBanner.size(), 28), "Suche DT-9062\nSuche DT-9062\n") << sOut;
    EXPECT_EQ(after(sOut, "Suche DT-9062\nSuche DT-9062\n").compare(0, 4, "1\n2\n"), 0) << sOut;
    // The console starts with the announcement, nothing in front of it.
    EXPECT_EQ(console.output().compare(0, ANNOUNCEMENT.size(), ANNOUNCEMENT), 0)
        << console.output();
}

}  // namespace
