// The Windows program under Wine against simulated meters: what a user of
// the Windows console sees and gets, from the banner to the end of a run.
// Wine's console host draws on the test's terminal, so the console is
// judged by what the terminal shows; exact bytes come from standard output
// in a file and from the log file.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <unistd.h>

#include <chrono>
#include <thread>

#include "consoletext.h"
#include "jsonquery.h"
#include "ptypair.h"
#include "testfiles.h"
#include "textparts.h"
#include "winee2efixture.h"

namespace {

using WineE2e = WineE2eTest;

const std::vector<std::string> METER_5 = {"--rate", "10", "--meter", "5=1.234,V,DC"};
// The line of stars that ends the announcement, as the terminal shows it.
const std::string RUN_STARS = "\n" + std::string(53, '*') + "\n";

bool waitForScreen(ConsoleRun& console, const std::string& text, int timeoutMs)
{
    return console.waitUntil(
        [&](const std::string& out) { return screenText(out).find(text) != std::string::npos; },
        timeoutMs);
}

// What the terminal shows after the announcement, up to the summary.
std::string shownInRun(const ConsoleRun& console)
{
    const std::string sShown = after(screen(console), RUN_STARS);
    std::string sRun = withoutSummary(sShown);
    if (sRun.size() < sShown.size())
        while (!sRun.empty() && sRun.back() == '\n')
            sRun.pop_back();
    return sRun;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& sLine : lines)
        s += (s.empty() ? "" : "\n") + sLine;
    return s;
}

// The lines of a file written with Windows line ends, without them.
std::vector<std::string> crlfLines(const std::string& text)
{
    std::string sLf;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            sLf += text[i];
    return linesOf(sLf);
}

std::vector<std::string> numbered(int iFirst, int iLast, const std::string& sRest)
{
    std::vector<std::string> lines;
    for (int n = iFirst; n <= iLast; ++n)
        lines.push_back(std::to_string(n) + sRest);
    return lines;
}

bool logHasLines(const WorkDir& work, size_t n)
{
    return crlfLines(work.read("log.txt")).size() >= n;
}

TEST_F(WineE2e, BannerBytesOnStandardOutputAndAMissingPort)
{
    std::string sWhy;
    if (!serverShielded(prefix(), sWhy) && std::filesystem::exists("/dev/ttyS8"))
        GTEST_SKIP() << "COM9 has no link, so Wine would open /dev/ttyS8: " << sWhy;
    auto console = run({"COM9"}, "out.txt");
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 1));
    // Standard output in a file keeps the program's bytes: code page 850,
    // and a carriage return before every line feed.
    const std::string sOut = work.read("out.txt");
    EXPECT_EQ(sOut, crlf(joined(crlfLines(sOut)) + "\n"));
    const std::string sLf = joined(crlfLines(sOut)) + "\n";
    EXPECT_EQ(sLf, expectBanner(sLf));
    // The error goes to standard error, on the console.
    EXPECT_EQ(screen(*console), "\nCOM9 existiert nicht.");
}

TEST_F(WineE2e, KeyEndsTheRunAtOnceOptionsStandAnywhere)
{
    startMeters(METER_5);
    // Options before and after the port word; -h - writes no header.
    auto console = run({"-i", "0", "COM5", "-f", "log.txt", "-h", "-", "-l", "#n #v #u"});
    ASSERT_TRUE(waitForScreen(*console, RUN_STARS + "1 1.234 V\n2 1.234 V\n3 1.234 V", START_MS))
        << screen(*console);
    console->type("k");
    const double tKey = monotonicMs();
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));
    EXPECT_LT(monotonicMs() - tKey, 500.0);

    // A UTF-8 terminal shows the German letters in UTF-8.
    const std::string sScreen = screen(*console);
    EXPECT_NE(sScreen.find("Datenlogger f\xc3\xbcr Digitalmultimeter"), std::string::npos) << sScreen;
    EXPECT_NE(sScreen.find("Messung l\xc3\xa4uft, Beenden mit beliebiger Taste\nLog-Datei: log.txt"
                           + RUN_STARS),
              std::string::npos)
        << sScreen;
    const std::vector<std::string> shown = linesOf(shownInRun(*console));
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown, numbered(1, static_cast<int>(shown.size()), " 1.234 V"));
    EXPECT_EQ(work.read("log.txt"), crlf(joined(shown) + "\n"));
}

TEST_F(WineE2e, KeyThatEndsTheRunIsTakenFromTheInput)
{
    startMeters(METER_5);
    // Whatever reads the console next must not get the key: here the
    // command interpreter's pause, which waits for a key of its own.
    auto console = runInCmd({"PROGRAM", "COM5", "-h", "-", "-l", "#n", "&", "echo", "Ende", "&",
                             "pause", "&", "echo", "Weiter"});
    // Wine's command interpreter has been seen to stall for some 10 s
    // before it started anything, once, on a loaded machine.
    ASSERT_TRUE(waitForScreen(*console, RUN_STARS + "1", 3 * START_MS))
        << console->output().size() << " bytes: " << screen(*console);
    console->type("k");
    ASSERT_TRUE(waitForScreen(*console, "\nEnde", EXIT_MS)) << screen(*console);
    EXPECT_FALSE(waitForScreen(*console, "Weiter", 1000)) << "the key was left for pause";
    console->type("x");
    EXPECT_TRUE(waitForScreen(*console, "Weiter", EXIT_MS)) << screen(*console);
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));
}

TEST_F(WineE2e, ChangedValuesOnly)
{
    // Ten frames a second, the value changing every second.
    startMeters({"--rate", "10", "--meter", "5=1.5,V,DC@1;2.5,V,DC@1"});
    auto console = run({"COM5", "-c", "-i", "0", "-f", "log.txt", "-h", "-", "-l", "#v"});
    ASSERT_TRUE(console->waitUntil([&](const std::string&) { return logHasLines(work, 3); },
                                   START_MS))
        << screen(*console);
    console->type("k");
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));

    const std::vector<std::string> logged = crlfLines(work.read("log.txt"));
    ASSERT_GE(logged.size(), 3u);
    for (size_t i = 0; i < logged.size(); ++i) {
        EXPECT_TRUE(logged[i] == "1.5" || logged[i] == "2.5") << logged[i];
        if (i > 0) {
            EXPECT_NE(logged[i], logged[i - 1]) << "line " << i + 1 << " repeats a value";
        }
    }
    EXPECT_EQ(shownInRun(*console), joined(logged));
}

TEST_F(WineE2e, SingleLineRedrawsInPlace)
{
    startMeters(METER_5);
    auto console =
        run({"COM5", "-s", "-i", "0", "-f", "log.txt", "-h", "Kopf", "-l", "Nr. #n(4) #v #u"});
    ASSERT_TRUE(console->waitUntil([&](const std::string&) { return logHasLines(work, 4); },
                                   START_MS))
        << screen(*console);
    console->type("k");
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));

    // The log file gets every line, the console keeps the last on one line.
    const std::vector<std::string> logged = crlfLines(work.read("log.txt"));
    ASSERT_GE(logged.size(), 4u);
    EXPECT_EQ(logged.front(), "Kopf");
    EXPECT_EQ(logged[1], "Nr.    1 1.234 V");
    EXPECT_EQ(shownInRun(*console), "Kopf\n" + logged.back());
}

TEST_F(WineE2e, CtrlCEndsTheRunWithTheLogComplete)
{
    startMeters(METER_5);
    auto console = run({"COM5", "-i", "0", "-f", "log.txt", "-h", "Kopf", "-l", "#n"});
    ASSERT_TRUE(waitForScreen(*console, RUN_STARS + "Kopf\n1\n2", START_MS)) << screen(*console);
    console->type("\x03");
    // STATUS_CONTROL_C_EXIT, 0xC000013A: a Unix parent sees its low byte.
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0x3a));
    const std::string sShown = shownInRun(*console);
    EXPECT_EQ(sShown.compare(0, 7, "Kopf\n1\n"), 0) << sShown;
    EXPECT_EQ(work.read("log.txt"), crlf(sShown + "\n"));
}

// The meter falls silent, or goes with its line (a pseudo-terminal whose
// other side is closed; Wine reports no hang-up for it).
struct SilenceCase {
    const char* sName;
    bool bGone;
};

void PrintTo(const SilenceCase& c, std::ostream* os)
{
    *os << c.sName;
}

class MeterFallsSilent : public WineE2eTest, public testing::WithParamInterface<SilenceCase> {};

TEST_P(MeterFallsSilent, TimesOutWithoutSpinning)
{
    startMeters(METER_5);
    auto console = run({"COM5", "-i", "0", "-f", "log.txt", "-h", "-", "-l", "#n"});
    ASSERT_TRUE(waitForScreen(*console, RUN_STARS + "1\n2", START_MS)) << screen(*console);
    if (GetParam().bGone)
        meters.reset();
    else
        meters->toggleSilence();
    const double tSilent = monotonicMs();
    const double dCpuBefore = sessionCpuSeconds(console->processId());
    const std::string sError = "Timeout; Keine Messdaten empfangen.";
    ASSERT_TRUE(waitForScreen(*console, sError, 10000)) << screen(*console);
    const double dCpu = sessionCpuSeconds(console->processId()) - dCpuBefore;
    const double dWaited = (monotonicMs() - tSilent) / 1000.0;
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 1));

    // More than 5 whole clock seconds after the last frame, which came at
    // most one frame period (0.1 s) from the silencing, and not much more.
    EXPECT_GT(dWaited, 4.8);
    EXPECT_LT(dWaited, 8.0);
    // Each read of the silent line waits out its time-out; the program and
    // Wine's console host together spend a fraction of the time.
    EXPECT_LT(dCpu, 1.0) << "CPU seconds while the meter was silent";
    const std::vector<std::string> logged = crlfLines(work.read("log.txt"));
    ASSERT_GE(logged.size(), 2u);
    EXPECT_EQ(logged, numbered(1, static_cast<int>(logged.size()), ""));
    // Before the end, the silent meter is named once.
    EXPECT_EQ(shownInRun(*console),
              joined(logged)
                  + "\nCOM5: seit 5 s keine Messdaten, seine Spalten bleiben leer.\n\n"
                  + sError);
}

INSTANTIATE_TEST_SUITE_P(WineE2e, MeterFallsSilent,
                         testing::Values(SilenceCase{"Silent", false}, SilenceCase{"Gone", true}),
                         [](const testing::TestParamInfo<SilenceCase>& info) {
                             return info.param.sName;
                         });

// Wine's console host stands still, as a Windows console does while its
// user marks text: the console's writes wait, the log goes on, and no
// time-out comes of it; the console gets its lines once it moves again.
TEST_F(WineE2e, StalledConsoleHoldsUpNeitherTheLogNorTheRun)
{
    startMeters({"--rate", "10", "--meter", "5=count,V", "--meter", "7=count,V"});
    auto console = run({"-i", "0", "COM5", "COM7", "-f", "log.txt", "-h", "-", "-l", "#n"});
    ASSERT_TRUE(waitForScreen(*console, RUN_STARS + "1\n2\n3", START_MS)) << screen(*console);
    const std::vector<pid_t> hosts = sessionProcesses(console->processId(), "conhost");
    ASSERT_FALSE(hosts.empty());
    for (pid_t pid : hosts)
        kill(pid, SIGSTOP);
    const size_t nBefore = crlfLines(work.read("log.txt")).size();
    usleep(7000000);
    const size_t nDuring = crlfLines(work.read("log.txt")).size() - nBefore;
    for (pid_t pid : hosts)
        kill(pid, SIGCONT);
    // About ten lines a second went on into the log.
    EXPECT_GT(nDuring, 50u);
    const size_t nAfter = crlfLines(work.read("log.txt")).size();
    ASSERT_TRUE(waitForScreen(*console, "\n" + std::to_string(nAfter) + "\n", 5000))
        << screen(*console);
    console->type("k");
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));
    const std::vector<std::string> logged = crlfLines(work.read("log.txt"));
    EXPECT_EQ(logged, numbered(1, static_cast<int>(logged.size()), ""));
    EXPECT_EQ(screen(*console).find("Timeout"), std::string::npos);
}

// A UT61E beside a DT9062: each port is set to its own meter's line (7O1
// in the DCB for the UT61E), and each meter is named by its kind.
TEST_F(WineE2e, MetersOfTwoKindsAreLoggedTogether)
{
    startMeters({"--rate", "10", "--meter", "5=ut61e:1.2345,V,DC,Auto", "--meter",
                 "7=-0.5,mV,AC,hold"});
    auto console = run({"-i", "0", "COM5", "COM7", "-f", "log.txt", "-h", "-", "-l",
                        "{#m #v #u #c;}"});
    ASSERT_TRUE(waitForScreen(*console, RUN_STARS + "UT61E", START_MS)) << screen(*console);
    const double msEnd = monotonicMs() + START_MS;
    while (crlfLines(work.read("log.txt")).size() < 3 && monotonicMs() < msEnd)
        usleep(100000);
    console->type("k");
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));
    const std::vector<std::string> logged = crlfLines(work.read("log.txt"));
    ASSERT_GE(logged.size(), 3u);
    for (const std::string& sLine : logged)
        EXPECT_EQ(sLine, "UT61E 1.2345 V DC;DT-9062 -0.5 mV AC;");
}

// The help as the terminal shows it: the program's own, its Linux section
// left out, in UTF-8, without the blanks at the ends of its lines.
std::vector<std::string> shownHelp()
{
    const std::string sHelpFile =
        std::filesystem::path(TALLYVOLT_EXE).parent_path().string() + "/tallyvolthelp.txt";
    std::vector<std::string> help;
    for (const std::string& sLine : linesOf(cp850ToUtf8(withoutSection(readFile(sHelpFile), "LINUX"))))
        help.push_back(sLine.substr(0, sLine.find_last_not_of(" \r") + 1));
    return help;
}

TEST_F(WineE2e, UnknownOptionShowsTheHelpAndWaits)
{
    startMeters(METER_5);
    // The program carries its help: the copy in the folder is not read.
    std::filesystem::remove(work.path() + "/tallyvolthelp.txt");
    const std::vector<std::string> help = shownHelp();
    ASSERT_GE(help.size(), 10u);

    auto console = run({"-x", "COM5", "-h", "-", "-l", "#n"});
    ASSERT_TRUE(waitForScreen(*console, joined(help), START_MS)) << screen(*console);
    // The pause waits for its key, and nothing is searched meanwhile.
    EXPECT_FALSE(waitForScreen(*console, "Suche DT-9062", 500)) << screen(*console);
    console->type(" ");
    ASSERT_TRUE(waitForScreen(*console, RUN_STARS + "1", START_MS)) << screen(*console);
    console->type("q");
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));
    EXPECT_FALSE(work.has("tallyvolthelp.txt"));
}

TEST_F(WineE2e, FullSearchFindsTheMetersInPortOrder)
{
    // Every port from COM1 on is opened: only where no serial device of
    // the machine can be reached, neither by the server nor by the program.
    std::string sWhy;
    if (!serverShielded(prefix(), sWhy))
        GTEST_SKIP() << "no search of every port: " << sWhy;
    if (std::system(SERIALSHIELD_SH " true") != 0)
        GTEST_SKIP() << "no search of every port: tools/serialshield.sh cannot shield the program";
    startMeters({"--rate", "10", "--meter", "7=-0.5,mV,AC,hold", "--meter", "5=1.234,V,DC"});
    ASSERT_TRUE(noRealDeviceLinked(dosDevices(), sWhy)) << sWhy;

    auto console = runShielded({"-h", "-", "-l", "#n"});
    ASSERT_TRUE(waitForScreen(*console, "DT-9062 gefunden an COM5, COM7,\n", 30000))
        << screen(*console);
    ASSERT_TRUE(waitForScreen(*console, RUN_STARS + "1", START_MS)) << screen(*console);
    console->type("q");
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));
}

// Named ports only: every one of them has a link, so Wine opens nothing
// of the machine's. No device column, as Windows ports have no path.
TEST_F(WineE2e, ListOfNamedPorts)
{
    startMeters(METER_5);
    MeterSim silent(dosDevices(), {"--silent-after", "0", "--meter", "7=1.5,V"});
    auto console = run({"--list", "COM7", "COM5"}, "list.txt");
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));
    EXPECT_EQ(work.read("list.txt"), crlf("Port  Zustand\n"
                                          "COM7  frei, keine Messdaten\n"
                                          "COM5  frei, DT-9062 sendet\n"));
}

// Without port words every port from COM1 on is opened: only where no
// serial device of the machine can be reached, as for the full search.
TEST_F(WineE2e, ListOfEveryPortBehindTheShield)
{
    std::string sWhy;
    if (!serverShielded(prefix(), sWhy))
        GTEST_SKIP() << "no list of every port: " << sWhy;
    if (std::system(SERIALSHIELD_SH " true") != 0)
        GTEST_SKIP() << "no list of every port: tools/serialshield.sh cannot shield the program";
    startMeters(METER_5);
    MeterSim silent(dosDevices(), {"--silent-after", "0", "--meter", "7=1.5,V"});
    ASSERT_TRUE(noRealDeviceLinked(dosDevices(), sWhy)) << sWhy;

    auto console = runShielded({"--list"});
    EXPECT_TRUE(exitedWith(console->waitExit(30000), 0)) << screen(*console);
    const std::string sShown = screen(*console);
    EXPECT_EQ(sShown.rfind("Port  Zustand\n", 0), 0u) << sShown;
    EXPECT_NE(sShown.find("\nCOM5  frei, DT-9062 sendet\n"), std::string::npos) << sShown;
    EXPECT_NE(sShown.find("\nCOM7  frei, keine Messdaten"), std::string::npos) << sShown;
}

// JSON lines in the log and on standard output, read by a parser: the
// Windows program writes UTF-8 there too, with its CR LF line ends.
TEST_F(WineE2e, JsonLines)
{
    if (!jsonQueryAvailable())
        GTEST_SKIP() << "jq is not installed";
    startMeters({"--rate", "10", "--meter", "5=1.234,V,DC,Auto", "--meter", "7=0L,degC"});
    auto console =
        run({"--json", "--quiet", "-i", "0", "-f", "log.txt", "COM5", "COM7"}, "out.json");
    // A quiet console wakes no one: the log is looked at every 100 ms.
    const double msEnd = monotonicMs() + START_MS;
    while (!logHasLines(work, 3) && monotonicMs() < msEnd)
        console->waitUntil([](const std::string&) { return false; }, 100);
    ASSERT_TRUE(logHasLines(work, 3)) << screen(*console);
    console->type("q");
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));
    for (const char* pFile : {"log.txt", "out.json"}) {
        SCOPED_TRACE(pFile);
        const std::string sText = work.read(pFile);
        const std::vector<std::string> lines = crlfLines(sText);
        ASSERT_GE(lines.size(), 3u) << sText;
        ASSERT_NO_FATAL_FAILURE(expectJsonMeterLines(
            sText, lines.size(),
            "[\"COM5\",1.234,\"V\",\"DC\",[\"Auto\"],null]"
            ",[\"COM7\",null,\"\xC2\xB0" "C\",\"\",[],\"+\"]"));
    }
}

// Ended by its time as by a key: status 0, the log complete, and no key
// awaited in the console it is alone in.
TEST_F(WineE2e, DurationEndsTheRun)
{
    startMeters(METER_5);
    const double msStart = monotonicMs();
    auto console = run({"--duration", "3", "-i", "0", "-f", "log.txt", "-h", "-", "-l", "#n",
                        "COM5"});
    EXPECT_TRUE(exitedWith(console->waitExit(20000), 0)) << screen(*console);
    EXPECT_GT(monotonicMs() - msStart, 3000.0);
    EXPECT_EQ(screen(*console).find("beliebige Taste"), std::string::npos) << screen(*console);
    const std::vector<std::string> logged = crlfLines(work.read("log.txt"));
    ASSERT_GE(logged.size(), 10u);
    EXPECT_EQ(logged, numbered(1, static_cast<int>(logged.size()), ""));
}

// A port whose last user left XON/XOFF on (as "mode COM5 xon=on" does):
// resistance frames hold 0x11 and 0x13 in their first byte, which such a
// port would swallow; the program sets every field of the line itself.
TEST_F(WineE2e, PortLeftWithXonXoffStillDeliversResistanceFrames)
{
    startMeters({"--rate", "10", "--meter", "5=100.0,kOhm,Auto,RS232"});
    const std::string sDevice = std::filesystem::read_symlink(dosDevices() + "/com5").string();
    ASSERT_EQ(std::system(("stty -F " + sDevice + " ixon ixoff").c_str()), 0) << sDevice;

    auto console = run({"COM5", "-i", "0", "-f", "log.txt", "-h", "-", "-l", "#u #i"});
    ASSERT_TRUE(console->waitUntil([&](const std::string&) { return logHasLines(work, 3); },
                                   START_MS))
        << screen(*console);
    console->type("k");
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));
    for (const std::string& sLine : crlfLines(work.read("log.txt")))
        EXPECT_EQ(sLine, "kOhm Auto RS232");
}

// Ports linked to pseudo-terminals on which nothing is ever sent, removed
// again afterwards: the prefix is shared.
class SilentPorts {
public:
    SilentPorts(const std::string& sDosDevices, int iFirst, int iCount)
    {
        for (int i = 0; i < iCount; ++i) {
            ptys.push_back(std::make_unique<PtyPair>());
            links.push_back(sDosDevices + "/com" + std::to_string(iFirst + i));
            std::filesystem::remove(links.back());
            std::filesystem::create_symlink(ptys.back()->slavePath(), links.back());
        }
    }
    ~SilentPorts()
    {
        for (const std::string& sLink : links)
            std::filesystem::remove(sLink);
    }

private:
    std::vector<std::unique_ptr<PtyPair>> ptys;
    std::vector<std::string> links;
};

// Eight silent ports take 16 s to probe; Ctrl+C must not wait for them.
// Ports from 10 on are reached only by their \\.\ names.
TEST_F(WineE2e, CtrlCDuringTheSearchEndsAtOnce)
{
    const SilentPorts silent(dosDevices(), 10, 8);
    auto console = run({"COM10", "COM11", "COM12", "COM13", "COM14", "COM15", "COM16", "COM17",
                        "-f", "log.txt"});
    ASSERT_TRUE(waitForScreen(*console, "Suche DT-9062", START_MS)) << screen(*console);
    // Within the 2 s that the ports are probed together.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    console->type("\x03");
    const double tStop = monotonicMs();
    // STATUS_CONTROL_C_EXIT, 0xC000013A: a Unix parent sees its low byte.
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0x3a));
    EXPECT_LT(monotonicMs() - tStop, 500.0);
    EXPECT_EQ(screen(*console).find("Messung"), std::string::npos) << screen(*console);
    EXPECT_EQ(screen(*console).find("Kein Multimeter"), std::string::npos);
    EXPECT_FALSE(work.has("log.txt"));
}

// Letters typed in any terminal reach the templates as the program's own
// code page 850, as its "°C" is; a character that code page lacks becomes
// '?', and the user is told.
TEST_F(WineE2e, TypedLettersReachTheLogInCodePage850)
{
    startMeters(METER_5);
    auto console = run({"COM5", "-f", "Widerst\xc3\xa4nde.txt", "-h",
                        "Temperatur in \xc2\xb0" "C, Gr\xc3\xb6\xc3\x9f" "e {#p} R_\xce\xa9",
                        "-l", "#n #u"});
    ASSERT_TRUE(waitForScreen(*console, RUN_STARS + "Temperatur in", START_MS))
        << screen(*console);
    ASSERT_TRUE(waitForScreen(*console, "\n1 V", START_MS)) << screen(*console);
    console->type("k");
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));

    EXPECT_NE(screen(*console).find(
                  "Warnung: 1 Zeichen der Befehlszeile fehlt in Codepage 850 und steht als ?."),
              std::string::npos)
        << screen(*console);
    EXPECT_NE(screen(*console).find("Temperatur in \xc2\xb0" "C, Gr\xc3\xb6\xc3\x9f" "e COM5 R_?"),
              std::string::npos)
        << screen(*console);
    // The file is named as typed; its lines are code page 850 throughout.
    ASSERT_TRUE(work.has("Widerst\xc3\xa4nde.txt"));
    const std::string sLog = work.read("Widerst\xc3\xa4nde.txt");
    const std::string sLogged = "Temperatur in \xf8" "C, Gr\x94\xe1" "e COM5 R_?\r\n1 V\r\n";
    EXPECT_EQ(sLog.compare(0, sLogged.size(), sLogged), 0) << sLog;
}

// The help goes the program's own way to the console, so a console set
// to another code page still shows its letters; and it is the Windows
// section that a Windows user gets.
TEST_F(WineE2e, HelpReadsRightUnderCodePage1252)
{
    auto console = runInCmd({"chcp", "1252", "&", "PROGRAM", "--help"});
    EXPECT_TRUE(exitedWith(console->waitExit(3 * EXIT_MS), 0));
    const std::string sScreen = screen(*console);
    EXPECT_NE(sScreen.find("1252"), std::string::npos) << sScreen;
    EXPECT_NE(sScreen.find(joined(shownHelp())), std::string::npos) << sScreen;
    EXPECT_NE(sScreen.find("st\xc3\xa4ndig"), std::string::npos);
    EXPECT_NE(sScreen.find("\nWINDOWS\n"), std::string::npos);
    EXPECT_EQ(sScreen.find("\nLINUX\n"), std::string::npos);
}

// Copied alone into an empty folder, the program still has its help.
TEST_F(WineE2e, ProgramCopiedAloneShowsItsHelp)
{
    TempDir alone("alone");
    const std::string sExe = alone.file("tallyvolt.exe");
    std::filesystem::copy_file(TALLYVOLT_EXE, sExe);
    auto console = runExe(sExe, {"--help"});
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));
    EXPECT_NE(screen(*console).find(joined(shownHelp())), std::string::npos) << screen(*console);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(alone.path()),
                            std::filesystem::directory_iterator()),
              1);
}

// A file keeps every byte: no spinner and no backspaces in it, and the
// console, which gets the error stream alone, no spinner left behind.
TEST_F(WineE2e, RedirectedOutputGetsNoSpinnerAndNoBackspaces)
{
    startMeters(METER_5);
    auto console = run({"COM5", "-h", "-", "-l", "#n"}, "out.txt");
    // The console shows nothing while the lines go to the file.
    const double tStart = monotonicMs();
    while (work.read("out.txt").find("\r\n2\r\n") == std::string::npos &&
           monotonicMs() - tStart < START_MS)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    console->type("k");
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));

    const std::string sOut = work.read("out.txt");
    EXPECT_EQ(sOut.find('\b'), std::string::npos);
    EXPECT_NE(sOut.find("*\r\nSuche DT-9062\r\n1\r\n2\r\n"), std::string::npos) << sOut;
    EXPECT_EQ(screen(*console).compare(0, 15, "Messung l\xc3\xa4uft,"), 0) << screen(*console);
}

// A log left for Excel in a deep folder: UTF-8 behind a byte-order mark,
// CR LF at the end of every row, the header's inner one too, and a path
// past the 260 characters of old.
TEST_F(WineE2e, LogForExcelInADeepFolder)
{
    startMeters(METER_5);
    const std::string A = std::string(100, 'a'), B = std::string(100, 'b'), C(100, 'c');
    const std::string sFolder = A + "/" + B + "/" + C;
    std::filesystem::create_directories(work.file(sFolder));
    ASSERT_GT(work.file(sFolder).size() + 10, 260u);
    auto console = run({"COM5", "--count", "2", "-i", "0", "--utf8bom", "-f",
                        A + "/" + B + "/" + C + "/werte.csv",
                        "-h", "Kopf in \xc2\xb0" "C\\nNr.", "-l", "#n"},
                       "out.txt");
    EXPECT_TRUE(exitedWith(console->waitExit(START_MS + EXIT_MS), 0)) << screen(*console);
    EXPECT_EQ(work.read(sFolder + "/werte.csv"),
              "\xEF\xBB\xBF" "Kopf in \xC2\xB0" "C\r\nNr.\r\n1\r\n2\r\n");
    // Standard output in a file: the program's code page, the same line ends.
    const std::string sOut = work.read("out.txt");
    EXPECT_NE(sOut.find("\r\nKopf in \xF8" "C\r\nNr.\r\n1\r\n2\r\n"), std::string::npos) << sOut;
}

// A spreadsheet holds the CSV file it shows and shares it with nobody: the
// log file cannot be had, and the start-up says so and leaves it alone.
TEST_F(WineE2e, LogFileHeldByAnotherProgramIsReported)
{
    startMeters(METER_5);
    auto holder = runExe(HOLDFILE_EXE, {"werte.csv", "20"});
    ASSERT_TRUE(waitForScreen(*holder, "held", START_MS)) << screen(*holder);
    auto console = run({"COM5", "-f", "werte.csv", "-h", "Kopf"});
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 1));
    EXPECT_NE(screen(*console).find("Fehler beim Oeffnen der Log-Datei\nwerte.csv: Die Datei wird "
                                    "von einem anderen Programm benutzt."),
              std::string::npos)
        << screen(*console);
    EXPECT_EQ(work.read("werte.csv"), "");
}

}  // namespace
