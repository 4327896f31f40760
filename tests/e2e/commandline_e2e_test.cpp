// The command line as a Linux user types it: --help and --version, typos,
// formats that are none, and which words are ports.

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

// A typo in a long option ends the start-up at once, naming the word: a
// script gets status 1 instead of a run without the option, and neither a
// help to scroll through nor a key to wait for.
TEST_F(CommandLineE2e, LongOptionTypoEndsTheStartUpNamingIt)
{
    startMeters({"--meter", "3=1.234,V,DC"});
    const std::string HINT = "; alle Optionen zeigt tallyvolt --help.\n";
    const struct {
        std::vector<std::string> args;
        bool bBanner;
        std::string sError;
    } cases[] = {
        {{"--durations", "3", "COM3"}, true, "Unbekannte Option \"--durations\"" + HINT},
        {{"--quiet", "COM3", "--jsn"}, false, "Unbekannte Option \"--jsn\"" + HINT},
        {{"COM3", "--count"}, true, "Option --count erwartet einen Wert" + HINT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sError);
        auto console = run(c.args);
        EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 1));
        const std::string out = console->output();
        EXPECT_EQ(out, (c.bBanner ? expectBanner(out) : std::string()) + "\n" + c.sError);
    }
}

// Unknown letters, however many: each said once, then the help once and
// one key, and the run goes on without them.
TEST_F(CommandLineE2e, UnknownLettersShowTheHelpOnceAndTheRunGoesOn)
{
    startMeters({"--meter", "3=1.234,V,DC"});
    std::string sLetters = "-";
    while (sLetters.size() <= 10000)
        sLetters += "xyz";
    auto console = run({sLetters, "COM3", "-h", "-", "-l", "#n"});
    ASSERT_TRUE(console->waitFor(PROMPT, START_MS)) << console->output();
    EXPECT_FALSE(console->waitFor(SEARCH, 300));
    console->type(" ");
    // Not single-line, interval 1: lines 1 and 2 each on their own line.
    ASSERT_TRUE(console->waitFor(STARS_LINE + "1\n2\n", START_MS)) << console->output();
    console->type("q");
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));

    const std::string out = console->output();
    const std::string sSaid = expectBanner(out) + "Unbekannte Option -x.\nUnbekannte Option -y.\n"
                              "Unbekannte Option -z.\n" + work.read("tallyvolthelp.txt").substr(0, 20);
    EXPECT_EQ(out.compare(0, sSaid.size(), sSaid), 0) << out.substr(0, 1000);
    EXPECT_EQ(occurrences(out, PROMPT), 1u);
    EXPECT_EQ(occurrences(out, "\nAUFRUF\n"), 1u);
}

// A format that is no format is warned of before the search; the lines
// show what the tag takes and the rest as text.
TEST_F(CommandLineE2e, FormatThatIsNoFormatIsWarnedOfAtTheStart)
{
    startMeters({"--meter", "3=1.234,V,DC"});
    auto console = run({"COM3", "-h", "-", "-l", "#v(8,3,1)", "--count", "2"});
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));
    const std::string out = withoutSummary(withoutSpinner(console->output()));
    EXPECT_EQ(out, expectBanner(out) +
                       "Warnung: Option -l: #v(8,3,1) ist kein bekanntes Format; die Zeile "
                       "zeigt #v(8,3) und dahinter \",1)\" als Text.\n" +
                       SEARCH + BACK_TO_START + ANNOUNCEMENT + STARS + "   1,234,1)\n   1,234,1)\n");
}

// Only words that stand for themselves are ports: an option's argument is
// a template or a file name, however it begins, and a path outside /dev
// is looked up like any other.
TEST_F(CommandLineE2e, OnlyFreeWordsArePorts)
{
    startMeters({"--rate", "10", "--meter", "2=2.5,V,DC", "--meter", "3=1.234,V,DC"});
    ASSERT_EQ(symlink(ports.deviceOf(3).c_str(), work.file("meter3").c_str()), 0);
    const struct {
        std::vector<std::string> args;
        std::string sLines;
    } cases[] = {
        {{"-h", "COM3 Spannung", "-l", "COM3: {#p }", "COM2"}, "COM3 Spannung\nCOM3: COM2 \n"},
        {{"-f", "com_log.csv", "-h", "-", "-l", "{#p }"}, "COM2 COM3 \n"},
        {{"./meter3", "-h", "-", "-l", "{#p }"}, "COM3 \n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--count", "1"});
        auto console = run(args);
        EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0)) << console->output();
        EXPECT_EQ(afterAnnouncement(console->output()), c.sLines);
    }
    EXPECT_EQ(work.read("com_log.csv"), "COM2 COM3 \n");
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
// port does, with the word as typed, also outside /dev; as an option
// argument a path is none.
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
        {{"./nichts"}, "\n./nichts existiert nicht.\n"},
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
