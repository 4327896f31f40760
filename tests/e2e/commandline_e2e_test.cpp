// The command line as a Linux user types it: --help and --version, an
// unknown long option, and serial devices named by their paths.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "e2efixture.h"
#include "textparts.h"

namespace {

using CommandLineE2e = E2eTest;

const std::string PROMPT = "Dr\x81" "cken Sie eine beliebige Taste . . .";

// Asked for anywhere on the line, help and version are all that happens:
// no banner, no pause, no search, status 0.
TEST_F(CommandLineE2e, HelpAndVersionAnswerAndEnd)
{
    startMeters({"--meter", "3=1.234,V,DC"});
    // The program's own help, as a Linux user reads it.
    const std::string sHelp = withoutSection(work.read("tallyvolthelp.txt"), "WINDOWS");
    ASSERT_FALSE(sHelp.empty());
    const struct {
        std::vector<std::string> args;
        std::string sOutput;
    } cases[] = {
        {{"--help"}, sHelp},
        {{"COM3", "-x", "--help"}, sHelp},
        {{"--version"}, "tallyvolt 1.1 (Linux)\n"},
        {{"-f", std::string(200, 'f'), "COM3", "--version"}, "tallyvolt 1.1 (Linux)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        auto console = run(c.args);
        EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));
        EXPECT_EQ(console->output(), c.sOutput);
    }
    EXPECT_EQ(work.fileCount(), 1u) << "only the help file";
}

// The help is the program's own: found without any file, its Linux
// section shown, its Windows section left out.
TEST_F(CommandLineE2e, HelpNeedsNoFileAndShowsTheLinuxSection)
{
    std::remove(work.file("tallyvolthelp.txt").c_str());
    auto console = run({"--help"});
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));
    const std::string sShown = console->output();
    EXPECT_NE(sShown.find("\nLINUX\n"), std::string::npos) << sShown;
    EXPECT_EQ(sShown.find("\nWINDOWS\n"), std::string::npos);
    EXPECT_NE(sShown.find("\nR\x9a" "CKGABEWERT\n"), std::string::npos) << "the section after it stays";
}

TEST_F(CommandLineE2e, VersionIsTheBannersVersion)
{
    auto console = run({"--version"});
    ASSERT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));
    const std::string sVersion = after(console->output(), "tallyvolt ");
    const std::string sNumber = sVersion.substr(0, sVersion.find(' '));
    ASSERT_FALSE(sNumber.empty());
    auto banner = run({"-h", "-"});
    banner->waitExit(EXIT_MS);
    EXPECT_NE(banner->output().find("Version " + sNumber + " "), std::string::npos)
        << banner->output();
}

// Once, not as a group of letters: one diagnostic, one help, one key, and
// the run goes on without anything the letters would have set.
TEST_F(CommandLineE2e, UnknownLongOptionIsOneUnknownOption)
{
    startMeters({"--meter", "3=1.234,V,DC"});
    auto console = run({"--verbose", "COM3", "-h", "-", "-l", "#n"});
    ASSERT_TRUE(console->waitFor(PROMPT, START_MS)) << console->output();
    EXPECT_FALSE(console->waitFor(SEARCH, 300));
    console->type(" ");
    // Not single-line, interval 1: lines 1 and 2 each on their own line.
    ASSERT_TRUE(console->waitFor(STARS_LINE + "1\n2\n", START_MS)) << console->output();
    console->type("q");
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));

    const std::string out = console->output();
    const std::string sBanner = expectBanner(out);
    ASSERT_EQ(out.compare(0, sBanner.size(), sBanner), 0);
    EXPECT_EQ(out.substr(sBanner.size()).find("tallyvolt: unrecognized option '--verbose'\n"), 0u)
        << out;
    EXPECT_EQ(occurrences(out, PROMPT), 1u);
    EXPECT_EQ(occurrences(out, "tallyvolt: "), 1u);
}

// A device path names the port whose folder entry leads to that device,
// links followed; it keeps its place among the port words.
TEST_F(CommandLineE2e, DevicePathsNameTheirPorts)
{
    startMeters({"--rate", "10", "--meter", "7=-0.5,mV,AC,hold", "--meter", "3=1.234,V,DC"});
    const std::string sAlias = work.path() + "/meter7";
    ASSERT_EQ(symlink(ports.deviceOf(7).c_str(), sAlias.c_str()), 0);
    auto console = run({"/dev/.." + sAlias, "-f", "log.txt", ports.deviceOf(3)});
    ASSERT_TRUE(console->waitFor("COM3 [V]\t\n", START_MS)) << console->output();
    console->type("q");
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));
    const std::string out = withoutSpinner(console->output());
    // Each probed on its own; the lines name them as ports.
    EXPECT_EQ(untilRun(out), expectBanner(out) + SEARCH + BACK_TO_START + SEARCH + BACK_TO_START
                                 + ANNOUNCEMENT + "Log-Datei: log.txt\n" + STARS);
    EXPECT_NE(work.read("log.txt").find("\nNr.\tZeit\t\tCOM7 [mV]\tCOM3 [V]\t\n"),
              std::string::npos);
}

// Paths that lead to no port of the folder end the start-up as a missing
// port does, with the word as typed; as an option argument a path is none.
TEST_F(CommandLineE2e, PathThatIsNoPortEndsTheStartUp)
{
    startMeters({"--meter", "3=1.234,V,DC"});
    const struct {
        std::vector<std::string> args;
        std::string sAfterBanner;
    } cases[] = {
        {{"/dev/ttyXYZ"}, "\n/dev/ttyXYZ existiert nicht.\n"},
        // A real device, but none of the folder's: never opened.
        {{"COM3", "/dev/null"}, SEARCH + BACK_TO_START + "\n/dev/null existiert nicht.\n"},
        {{"-f", "/dev/ttyXYZ", "-l", "/dev/x", "/dev/"}, "\n/dev/ existiert nicht.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        auto console = run(c.args);
        EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 1));
        const std::string out = withoutSpinner(console->output());
        EXPECT_EQ(out, expectBanner(out) + c.sAfterBanner);
    }
}

}  // namespace
