// Ports and log files that are there but cannot be had: the program says
// why, as a user outside the group dialout or beside another program
// meets it.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "comport.h"
#include "e2efixture.h"

namespace {

using RefusalE2e = E2eTest;

const std::string DENIED =
    "Zugriff verweigert; unter Linux fehlt meist die Mitgliedschaft in der Gruppe dialout "
    "(sudo usermod -aG dialout $USER, danach neu anmelden).";
const std::string IN_USE = "Der Port wird von einem anderen Programm benutzt.";

#define SKIP_UNLESS_UNPRIVILEGED()                      \
    do {                                                \
        std::string sWhy;                               \
        if (!unprivilegedUser(TALLYVOLT_BIN, sWhy))     \
            GTEST_SKIP() << "no unprivileged run: " << sWhy; \
    } while (0)

// A device only its owner, the test, may open; the program runs as
// someone else.
TEST_F(RefusalE2e, DeniedPortSaysWhyAndNamesTheGroup)
{
    SKIP_UNLESS_UNPRIVILEGED();
    PtyPair denied;
    ports.link(3, denied.slavePath());
    ASSERT_EQ(chmod(denied.slavePath().c_str(), 0), 0);
    const struct {
        std::vector<std::string> args;
        std::string sAfterBanner;
    } cases[] = {
        {{"COM3"}, "\nCOM3 existiert nicht.\n" + DENIED + "\n"},
        {{denied.slavePath()}, "\n" + denied.slavePath() + " existiert nicht.\n" + DENIED + "\n"},
        // The search has nothing to probe, but names what it could not open.
        {{}, "\nCOM3: " + DENIED + "\nKeine COM-Ports gefunden!\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "search" : c.args[0]);
        auto console = runUnprivileged(c.args);
        EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 1));
        const std::string& out = console->output();
        EXPECT_EQ(out, expectBanner(out) + c.sAfterBanner);
    }
}

TEST_F(RefusalE2e, FruitlessSearchNamesThePortsHeldElsewhere)
{
    PtyPair silent;
    PtyPair held;
    ports.link(2, silent.slavePath());
    ports.link(5, held.slavePath());
    ComPort holder;  // another program, as far as the run can tell
    ASSERT_TRUE(holder.open(5));
    auto console = run({});
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 1));
    holder.close();
    const std::string out = withoutSpinner(console->output());
    EXPECT_EQ(out, expectBanner(out) + SEARCH + BACK_TO_START + "\nCOM5: " + IN_USE
                       + "\nKein Multimeter DT-9062 gefunden.\n");
}

// The log file's error tells its name and why, below the usual text.
TEST_F(RefusalE2e, LogFileErrorSaysWhy)
{
    SKIP_UNLESS_UNPRIVILEGED();
    startMeters({"--meter", "3=1.234,V,DC"});
    // The program runs as someone else and must be able to read the meter.
    char sDevice[256] = {};
    ASSERT_GT(readlink((ports.path() + "/com3").c_str(), sDevice, sizeof sDevice - 1), 0);
    ASSERT_EQ(chmod(sDevice, 0666), 0);
    ASSERT_EQ(mkdir((work.path() + "/readonly").c_str(), 0555), 0);
    const struct {
        const char* pName;
        std::string sReason;
    } cases[] = {
        {"missing/log.txt", "Der Ordner existiert nicht."},
        {"readonly/log.txt", "Keine Schreibberechtigung."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        auto console = runUnprivileged({"COM3", "-f", c.pName});
        EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 1));
        const std::string out = withoutSpinner(console->output());
        EXPECT_EQ(out, expectBanner(out) + SEARCH + BACK_TO_START
                           + "\nFehler beim Oeffnen der Log-Datei\n" + c.pName + ": " + c.sReason
                           + "\n");
    }
    rmdir((work.path() + "/readonly").c_str());
}

// A log named after a pipe that nobody reads ends the start at once,
// saying so, instead of waiting for a reader that may never come.
TEST_F(RefusalE2e, LogPipeWithoutAReaderDoesNotHoldUpTheStart)
{
    startMeters({"--meter", "3=1.234,V,DC"});
    ASSERT_EQ(mkfifo((work.path() + "/pipe").c_str(), 0600), 0);
    auto console = run({"COM3", "-f", "pipe"});
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 1));
    const std::string out = withoutSpinner(console->output());
    EXPECT_EQ(out, expectBanner(out) + SEARCH + BACK_TO_START +
                       "\nFehler beim Oeffnen der Log-Datei\npipe: Die Pipe hat keinen Leser.\n");
}

}  // namespace
