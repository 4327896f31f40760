// From the banner to the first data line: which ports are searched, which
// meters are found and in which order, and the errors on the way.

#include <gtest/gtest.h>

#include "e2efixture.h"

namespace {

using StartupE2e = E2eTest;

const std::vector<std::string> METER_3 = {"--meter", "3=1.234,V,DC"};

// The first n steps of the spinner since the program started: it begins
// with the slash and carries on from one probe to the next.
std::string spinnerFromStart(size_t n)
{
    std::string s;
    while (s.size() < n)
        s += "/-\\|";
    return s.substr(0, n);
}
const std::vector<std::string> METERS_3_7 = {"--rate", "10", "--meter", "7=-0.5,mV,AC,hold",
                                             "--meter", "3=1.234,V,DC"};

TEST_F(StartupE2e, BannerThenNoPortsAtAll)
{
    auto console = run({});
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 1));
    const std::string& out = console->output();
    EXPECT_EQ(out, expectBanner(out) + "\nKeine COM-Ports gefunden!\n");
}

TEST_F(StartupE2e, PortsWithoutMetersAreNotMeters)
{
    PtyPair silent;
    ports.link(2, silent.slavePath());
    ports.plainFile(5);  // no terminal: not a port at all
    auto console = run({});
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 1));
    const std::string out = withoutSpinner(console->output());
    EXPECT_EQ(out, expectBanner(out) + SEARCH + BACK_TO_START
                       + "\nKein Multimeter DT-9062 gefunden.\n");
    // The probe of the silent port turned the spinner for its two seconds.
    const std::string sSteps = spinnerSteps(console->output());
    EXPECT_GT(sSteps.size(), 2u);
    EXPECT_EQ(sSteps, spinnerFromStart(sSteps.size()));
}

TEST_F(StartupE2e, SearchListsMetersInPortOrder)
{
    startMeters(METERS_3_7);
    auto console = run({"-h", "-"});
    ASSERT_TRUE(console->waitFor(STARS_LINE, START_MS)) << console->output();
    console->type("q");
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));
    const std::string out = withoutSpinner(console->output());
    EXPECT_EQ(untilRun(out),
              expectBanner(out) + SEARCH + BACK_TO_START + "DT-9062 gefunden an COM3, COM7, \n"
                  + ANNOUNCEMENT + STARS);
}

TEST_F(StartupE2e, MixedCaseWordIsNoPortArgument)
{
    startMeters(METERS_3_7);
    auto console = run({"Com7", "-h", "-"});
    ASSERT_TRUE(console->waitFor(STARS_LINE, START_MS)) << console->output();
    console->type("q");
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));
    EXPECT_NE(console->output().find("DT-9062 gefunden an COM3, COM7, \n"), std::string::npos);
}

TEST_F(StartupE2e, PortArgumentsKeepTheOrderTyped)
{
    startMeters(METERS_3_7);
    auto console = run({"COM7", "COM3"});
    ASSERT_TRUE(console->waitFor("COM3 [V]\t\n", START_MS)) << console->output();
    console->type("q");
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));
    const std::string out = withoutSpinner(console->output());
    // The named ports are probed together, with a search line for each as
    // always; no list of found meters.
    EXPECT_EQ(untilRun(out),
              expectBanner(out) + SEARCH + BACK_TO_START + SEARCH + BACK_TO_START + ANNOUNCEMENT
                  + STARS);
    EXPECT_NE(afterAnnouncement(out).find("\nNr.\tZeit\t\tCOM7 [mV]\tCOM3 [V]\t\n"), std::string::npos)
        << out;
    const std::string sSteps = spinnerSteps(console->output());
    EXPECT_GE(sSteps.size(), 1u);
    EXPECT_EQ(sSteps, spinnerFromStart(sSteps.size()));
}

// A port argument that names no usable port ends the run before any search.
struct BadPortCase {
    const char* sName;
    std::vector<std::string> args;
    std::string sAfterBanner;
};

void PrintTo(const BadPortCase& c, std::ostream* os)
{
    *os << c.sName;
}

class BadPortArgument : public E2eTest, public testing::WithParamInterface<BadPortCase> {};

TEST_P(BadPortArgument, EndsTheRunWithItsWord)
{
    startMeters(METER_3);
    auto console = run(GetParam().args);
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 1));
    const std::string out = withoutSpinner(console->output());
    EXPECT_EQ(out, expectBanner(out) + GetParam().sAfterBanner);
    EXPECT_FALSE(work.has("COMlog.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    E2e, BadPortArgument,
    testing::Values(
        BadPortCase{"Missing", {"COM4"}, "\nCOM4 existiert nicht.\n"},
        // The first word holds the port with its meter; why the second
        // cannot have it follows on a line of its own: this run has it.
        BadPortCase{"Twice", {"COM3", "COM3"},
                    SEARCH + BACK_TO_START +
                        "\nCOM3 existiert nicht.\nCOM3 wurde schon genannt.\n"},
        // A number beyond the ports names none, not the port its digits
        // give modulo 2^32 (COM3 here).
        BadPortCase{"BeyondThePorts", {"-f", "COMlog.txt", "COM4294967299"},
                    "\nCOM4294967299 existiert nicht.\n"}),
    [](const testing::TestParamInfo<BadPortCase>& info) { return info.param.sName; });

// A device path and the COM word of the same port are the port named twice.
TEST_F(StartupE2e, PathAndWordOfOnePortAreNamedTwice)
{
    startMeters(METER_3);
    auto console = run({"/dev/../" + ports.path() + "/com3", "COM3"});
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 1));
    const std::string out = withoutSpinner(console->output());
    EXPECT_EQ(out, expectBanner(out) + SEARCH + BACK_TO_START +
                       "\nCOM3 existiert nicht.\nCOM3 wurde schon genannt.\n");
}

// A template longer than its field is refused whole, never cut: with the
// option and its limit named, and before any port is touched.
struct TooLongCase {
    const char* sName;
    std::vector<std::string> args;
    std::string sOption;
    std::string sLimit;
};

void PrintTo(const TooLongCase& c, std::ostream* os)
{
    *os << c.sName;
}

class TooLongTemplate : public E2eTest, public testing::WithParamInterface<TooLongCase> {};

TEST_P(TooLongTemplate, IsAnErrorNamingTheLimit)
{
    startMeters(METER_3);
    auto console = run(GetParam().args);
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 1));
    const std::string out = console->output();
    const std::string sError = out.substr(bannerEnd(out));
    ASSERT_GE(sError.size(), 2u) << out;
    EXPECT_EQ(sError.front(), '\n');
    EXPECT_EQ(sError.find('\n', 1), sError.size() - 1) << "one line: " << sError;
    for (const std::string& sWord : {GetParam().sOption, GetParam().sLimit})
        EXPECT_NE(sError.find(sWord), std::string::npos) << sError;
    EXPECT_EQ(work.fileCount(), 1u) << "only the help file";
}

INSTANTIATE_TEST_SUITE_P(
    E2e, TooLongTemplate,
    testing::Values(TooLongCase{"FileName", {"-f", std::string(32768, 'f'), "COM3"}, "-f", "32767"},
                    TooLongCase{"Header", {"-h", std::string(180, 'h'), "COM3"}, "-h", "179"},
                    TooLongCase{"Line", {"COM3", "-l", std::string(80, 'l')}, "-l", "79"}),
    [](const testing::TestParamInfo<TooLongCase>& info) { return info.param.sName; });

TEST_F(StartupE2e, TooLongFileNameExpansionIsAnError)
{
    startMeters(METER_3);
    // 32766 characters that expand to 32768 once #p is COM3.
    auto console = run({"COM3", "-f", std::string(32764, 'f') + "#p"});
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 1));
    const std::string out = withoutSpinner(console->output());
    const std::string sError = after(out, SEARCH + BACK_TO_START);
    ASSERT_FALSE(sError.empty()) << out;
    EXPECT_EQ(sError.front(), '\n');
    EXPECT_NE(sError.find("32767"), std::string::npos) << sError;
    EXPECT_EQ(sError.find(STARS_LINE), std::string::npos) << "no run: " << sError;
    EXPECT_EQ(work.fileCount(), 1u) << "only the help file";
}

TEST_F(StartupE2e, UnknownOptionShowsHelpAndRunGoesOn)
{
    startMeters(METER_3);
    auto console = run({"-x", "COM3", "-h", "-", "-l", "#n"});
    const std::string sPrompt = "Dr\x81" "cken Sie eine beliebige Taste . . .";
    ASSERT_TRUE(console->waitFor(sPrompt, START_MS)) << console->output();
    // The help waits for its key and does not search meanwhile.
    EXPECT_FALSE(console->waitFor(SEARCH, 300));
    console->type(" ");
    ASSERT_TRUE(console->waitFor(STARS_LINE + "1\n", START_MS)) << console->output();
    console->type("q");
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));

    const std::string out = console->output();
    const std::string sBanner = expectBanner(out);
    ASSERT_EQ(out.compare(0, sBanner.size(), sBanner), 0);
    // The diagnostic, on a line of its own.
    const std::string sDiagnostic = "Unbekannte Option -x.\n";
    const size_t iDiagnostic = sBanner.size();
    const size_t iHelp = iDiagnostic + sDiagnostic.size();
    EXPECT_EQ(out.compare(iDiagnostic, sDiagnostic.size(), sDiagnostic), 0) << out;
    const std::string sHelp = withoutSection(work.read("tallyvolthelp.txt"), "WINDOWS");
    ASSERT_FALSE(sHelp.empty());
    EXPECT_EQ(out.substr(iHelp, sHelp.size() + sPrompt.size() + 1 + SEARCH.size()),
              sHelp + sPrompt + "\n" + SEARCH);
}

}  // namespace
