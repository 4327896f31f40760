// How a run ends: a key press, which the program takes so that the shell
// does not find it on its next prompt, and the signals, which end it the
// same way and then with their own status. In every case the log keeps
// its lines and the terminal its settings.

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "e2efixture.h"
#include "tallyvoltcommand.h"

namespace {

using EndingE2e = E2eTest;

const std::vector<std::string> METER_3 = {"--rate", "10", "--meter", "3=1.234,V,DC"};
const std::vector<std::string> NUMBERED_RUN = {"COM3", "-i", "0", "-f", "log.txt",
                                               "-h", "Kopf", "-l", "#n"};

TEST_F(EndingE2e, KeyEndsTheRunAndIsTaken)
{
    startMeters(METER_3);
    auto console = run(NUMBERED_RUN);
    ASSERT_TRUE(console->waitFor("\n2\n", START_MS)) << console->output();

    // While the run lasts, a single key is visible without Enter and not
    // echoed, and Ctrl+C still raises its signal.
    const termios tDuring = console->settingsNow();
    EXPECT_EQ(tDuring.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_NE(tDuring.c_lflag & ISIG, 0u);

    console->type("k");
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));
    EXPECT_TRUE(sameSettings(console->settingsNow(), console->settingsBefore()));
    EXPECT_EQ(console->unreadInput(), "");
    const std::string sShown = afterAnnouncement(console->output());
    EXPECT_EQ(sShown.find('k'), std::string::npos) << "echoed: " << sShown;
    EXPECT_EQ(work.read("log.txt"), sShown);
}

TEST_F(EndingE2e, KeyTypedBeforeTheRunIsAnnouncedDoesNotEndIt)
{
    startMeters(METER_3);
    // Typed before the program started, as an Enter after the command is:
    // it was not meant for the run, which only a later key ends.
    auto console = run(NUMBERED_RUN, "C", "k\n");
    ASSERT_TRUE(console->waitFor("\n2\n", START_MS)) << console->output();
    console->type("q");
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));
    EXPECT_EQ(afterAnnouncement(console->output()).compare(0, 7, "Kopf\n1\n"), 0);
    EXPECT_TRUE(sameSettings(console->settingsNow(), console->settingsBefore()));
    EXPECT_EQ(console->unreadInput(), "");
}

TEST_F(EndingE2e, ContinuedRunTakesTheTerminalBack)
{
    startMeters(METER_3);
    auto console = run(NUMBERED_RUN);
    ASSERT_TRUE(console->waitFor("\n1\n", START_MS)) << console->output();
    // Stopped, the job loses the terminal to the shell, which puts its own
    // line-editing settings back; on its return the run must poll again.
    console->signal(SIGSTOP);
    console->setSettings(console->settingsBefore());
    console->signal(SIGCONT);
    // A key that sends a sequence (an arrow) is taken whole.
    console->type("\x1b[A");
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));
    EXPECT_TRUE(sameSettings(console->settingsNow(), console->settingsBefore()));
    EXPECT_EQ(console->unreadInput(), "");
}

TEST_F(EndingE2e, CtrlCDuringTheHelpLeavesTheTerminalAsItWas)
{
    auto console = run({"-x"});
    ASSERT_TRUE(console->waitFor("Taste . . .", START_MS)) << console->output();
    console->type("\x03");
    EXPECT_TRUE(killedBy(console->waitExit(EXIT_MS), SIGINT));
    EXPECT_TRUE(sameSettings(console->settingsNow(), console->settingsBefore()));
}

struct SignalCase {
    const char* sName;
    int iSignal;
    const char* pTyped;  // the key that raises it (Ctrl+C, Ctrl+\), or null for kill
};

void PrintTo(const SignalCase& c, std::ostream* os)
{
    *os << c.sName;
}

class SignalEndsTheRun : public E2eTest, public testing::WithParamInterface<SignalCase> {};

TEST_P(SignalEndsTheRun, LikeAKeyThenWithItsStatus)
{
    startMeters(METER_3);
    auto console = run(NUMBERED_RUN);
    ASSERT_TRUE(console->waitFor("\n2\n", START_MS)) << console->output();
    if (GetParam().pTyped)
        console->type(GetParam().pTyped);
    else
        console->signal(GetParam().iSignal);

    EXPECT_TRUE(killedBy(console->waitExit(EXIT_MS), GetParam().iSignal));
    EXPECT_TRUE(sameSettings(console->settingsNow(), console->settingsBefore()));
    // Every line shown is in the log, which was closed properly.
    const std::string sShown = afterAnnouncement(console->output());
    EXPECT_EQ(sShown.compare(0, 7, "Kopf\n1\n"), 0) << sShown;
    EXPECT_EQ(sShown.back(), '\n');
    EXPECT_EQ(work.read("log.txt"), sShown);
}

INSTANTIATE_TEST_SUITE_P(E2e, SignalEndsTheRun,
                         testing::Values(SignalCase{"CtrlC", SIGINT, "\x03"},
                                         SignalCase{"CtrlBackslash", SIGQUIT, "\x1c"},
                                         SignalCase{"Term", SIGTERM, nullptr},
                                         SignalCase{"HangUp", SIGHUP, nullptr},
                                         SignalCase{"Pipe", SIGPIPE, nullptr}),
                         [](const testing::TestParamInfo<SignalCase>& info) {
                             return info.param.sName;
                         });

}  // namespace

namespace {

// The numbers of the lines in text, one per line.
std::vector<int> numbersIn(const std::string& text)
{
    std::vector<int> numbers;
    std::istringstream in(text);
    for (std::string s; std::getline(in, s);)
        numbers.push_back(std::atoi(s.c_str()));
    return numbers;
}

}  // namespace

// Ctrl+Z, a coffee, fg: the meter sent all along, so the run goes on, and
// its first line shows what the meter shows now, not what it queued before.
TEST_F(EndingE2e, StopLongerThanTheTimeOutGoesOnWithFreshValues)
{
    // The reading counts the seconds since the meter started.
    startMeters({"--rate", "10", "--meter", "3=ramp:0:1,V,DC"});
    auto console = run({"COM3", "-i", "0", "-h", "-", "-l", "#v(.0)"});
    ASSERT_TRUE(console->waitFor("\n2\n", START_MS)) << console->output();
    console->signal(SIGSTOP);
    // Whatever it wrote before it stood still is read first.
    console->waitFor("never written", 300);
    const std::string sBefore = console->output();
    const int iAtStop = numbersIn(afterAnnouncement(sBefore)).back();
    sleep(7);
    console->signal(SIGCONT);
    ASSERT_TRUE(console->waitFor(sBefore + std::to_string(iAtStop + 7), START_MS))
        << console->output();
    console->type("q");
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));
    // No value from before the stop comes after it.
    const std::vector<int> after = numbersIn(console->output().substr(sBefore.size()));
    ASSERT_FALSE(after.empty());
    EXPECT_GE(after.front(), iAtStop + 6) << console->output();
    EXPECT_EQ(console->output().find("Timeout"), std::string::npos);
}

// Started with & from a shell with job control, the run is a job of its own
// process group while the shell keeps the terminal: what is typed then is
// the shell's next command line, which the run must neither take nor end on.
TEST_F(EndingE2e, KeysTypedWhileInTheBackgroundAreLeftForTheShell)
{
    startMeters(METER_3);
    ConsoleCommand command = tallyvoltCommand(ports.path());
    const std::string sProgram = command.sFile;
    command.sFile = "/bin/sh";
    command.words = {"sh", "-mc", "\"$0\" \"$@\" & echo $! >job.pid; wait $!", sProgram};
    ConsoleRun console(command, NUMBERED_RUN, work.path());
    ASSERT_TRUE(console.waitFor("\n2\n", START_MS)) << console.output();

    console.type("ls\n");
    // The run goes on: more lines come after the typing.
    const std::string sTyped = console.output();
    ASSERT_TRUE(console.waitUntil(
        [&](const std::string& s) { return s.size() > sTyped.size() + 4; }, START_MS))
        << console.output();
    const pid_t job = std::atoi(work.read("job.pid").c_str());
    ASSERT_GT(job, 0);
    ASSERT_EQ(kill(job, SIGTERM), 0);
    EXPECT_TRUE(exitedWith(console.waitExit(EXIT_MS), 128 + SIGTERM));
    // The job never owned the terminal, so it left the shell's settings be.
    EXPECT_TRUE(sameSettings(console.settingsNow(), console.settingsBefore()));
    EXPECT_EQ(console.unreadInput(), "ls\n");
}

// Standard output into a pipe whose reader has all it wanted and goes: the
// run ends as on SIGTERM, with its log complete and the terminal as it was.
TEST_F(EndingE2e, ReaderOfTheOutputGoingEndsTheRunLikeTerm)
{
    startMeters(METER_3);
    // The reader goes after the header, so that the run is well under way;
    // the status is the program's, not the reader's.
    ConsoleRun console(shellCommand(ports.path(), "/bin/sh", "-c",
                                    "(\"$0\" \"$@\"; echo $? >status.txt) | sed /Kopf/q"),
                       NUMBERED_RUN, work.path());
    EXPECT_TRUE(exitedWith(console.waitExit(EXIT_MS), 0));
    EXPECT_EQ(work.read("status.txt"), std::to_string(128 + SIGPIPE) + "\n");
    EXPECT_TRUE(sameSettings(console.settingsNow(), console.settingsBefore()));
    const std::string sLog = work.read("log.txt");
    EXPECT_EQ(sLog.compare(0, 5, "Kopf\n"), 0) << sLog;
    EXPECT_EQ(sLog.back(), '\n');
}

// The same with SIGPIPE ignored, as a service manager and some programs
// start others: every write fails with EPIPE instead, and the run ends all
// the same, as an error, with its log complete and the terminal as it was.
TEST_F(EndingE2e, ReaderOfTheOutputGoingWithSigpipeIgnoredEndsTheRunAsAnError)
{
    startMeters(METER_3);
    ConsoleRun console(
        shellCommand(ports.path(), "/bin/sh", "-c",
                     "trap '' PIPE; (\"$0\" \"$@\"; echo $? >status.txt) | sed /Kopf/q"),
        NUMBERED_RUN, work.path());
    EXPECT_TRUE(exitedWith(console.waitExit(EXIT_MS), 0)) << console.output();
    EXPECT_EQ(work.read("status.txt"), "1\n");
    EXPECT_NE(console.output().find("\nDie Standardausgabe hat keinen Leser mehr.\n"),
              std::string::npos)
        << console.output();
    EXPECT_TRUE(sameSettings(console.settingsNow(), console.settingsBefore()));
    std::istringstream log(work.read("log.txt"));
    std::string sLine;
    ASSERT_TRUE(std::getline(log, sLine));
    EXPECT_EQ(sLine, "Kopf");
    int n = 0;
    while (std::getline(log, sLine))
        EXPECT_EQ(sLine, std::to_string(++n));
    EXPECT_GE(n, 1);
    EXPECT_EQ(work.read("log.txt").back(), '\n');
}

// Started with & and brought back with fg, which sends no signal to a job
// that is running: once in the foreground, a key ends the run.
TEST_F(EndingE2e, RunBroughtToTheForegroundTakesTheKeyboard)
{
    startMeters(METER_3);
    ConsoleRun console(shellCommand(ports.path(), "/bin/bash", "-mc",
                                    "\"$0\" \"$@\" & "
                                    "while [ ! -e go ]; do sleep 0.05; done; fg %1"),
                       NUMBERED_RUN, work.path());
    ASSERT_TRUE(console.waitFor("\n2\n", START_MS)) << console.output();
    const termios tBackground = console.settingsNow();
    EXPECT_NE(tBackground.c_lflag & ICANON, 0u) << "the shell's settings stay while in the background";

    std::FILE* pGo = std::fopen((work.path() + "/go").c_str(), "w");
    ASSERT_NE(pGo, nullptr);
    std::fclose(pGo);
    ASSERT_TRUE(console.waitUntil(
        [&](const std::string&) { return (console.settingsNow().c_lflag & ICANON) == 0; },
        START_MS))
        << "no keyboard mode in the foreground";
    EXPECT_EQ(console.settingsNow().c_lflag & ECHO, 0u);
    console.type("k");
    EXPECT_TRUE(exitedWith(console.waitExit(EXIT_MS), 0));
    EXPECT_TRUE(sameSettings(console.settingsNow(), console.settingsBefore()));
    EXPECT_EQ(console.unreadInput(), "");
}
