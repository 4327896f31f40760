// Output for other programs: JSON lines, standard output with data only,
// and a log file in UTF-8.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>

#include "e2efixture.h"
#include "jsonquery.h"
#include "tallyvoltcommand.h"
#include "textparts.h"

namespace {

class OutputE2e : public E2eTest {
protected:
    // The program with its standard output in sFile of the working
    // directory, as a shell's redirection gives it.
    std::unique_ptr<ConsoleRun> runToFile(const std::vector<std::string>& args,
                                          const std::string& sFile)
    {
        ConsoleCommand command = tallyvoltCommand(ports.path());
        command.sStdoutFile = sFile;
        return std::make_unique<ConsoleRun>(command, args, work.path());
    }

    // Waits until the file holds n lines, then ends the run with a key.
    void endAfterLines(ConsoleRun& console, const std::string& sFile, int n)
    {
        // A quiet console wakes no one: the file is looked at every 100 ms.
        const double msEnd = monotonicMs() + START_MS;
        while (lineCount(sFile) < n && monotonicMs() < msEnd)
            console.waitUntil([](const std::string&) { return false; }, 100);
        ASSERT_GE(lineCount(sFile), n) << console.output() << work.read(sFile);
        console.type("q");
        EXPECT_TRUE(exitedWith(console.waitExit(EXIT_MS), 0)) << console.output();
    }

    int lineCount(const std::string& sFile) const
    {
        const std::string sText = work.read(sFile);
        return static_cast<int>(std::count(sText.begin(), sText.end(), '\n'));
    }
};

// Every line of the log and of standard output is one JSON object; the
// values are what the simulator played, an overload null with its side.
TEST_F(OutputE2e, JsonLinesReadByAParser)
{
    if (!jsonQueryAvailable())
        GTEST_SKIP() << "jq is not installed";
    startMeters({"--rate", "10", "--meter", "3=1.234,V,DC,Auto", "--meter", "4=0L,degC",
                 "--meter", "5=-0L,mV,AC,hold"});
    auto console = runToFile({"--json", "--quiet", "-i", "0", "-f", "log.json", "COM3", "COM4",
                              "COM5"},
                             "out.json");
    endAfterLines(*console, "out.json", 3);

    for (const char* pFile : {"log.json", "out.json"}) {
        SCOPED_TRACE(pFile);
        const std::string sText = work.read(pFile);
        const std::vector<std::string> lines = linesOf(sText);
        ASSERT_GE(lines.size(), 3u) << sText;
        ASSERT_NO_FATAL_FAILURE(expectJsonMeterLines(
            sText, lines.size(),
            "[\"COM3\",1.234,\"V\",\"DC\",[\"Auto\"],null]"
            ",[\"COM4\",null,\"\xC2\xB0" "C\",\"\",[],\"+\"]"
            ",[\"COM5\",null,\"mV\",\"AC\",[\"hold\"],\"-\"]"));
        // The program runs in UTC here; elapsed seconds never go back.
        const JsonQuery times = queryJson(".time, .elapsed", sText);
        ASSERT_EQ(times.iStatus, 0) << times.sOut;
        const std::vector<std::string> values = linesOf(times.sOut);
        const std::regex iso("\"\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\+00:00\"");
        double dLast = -1;
        for (size_t i = 0; i + 1 < values.size(); i += 2) {
            EXPECT_TRUE(std::regex_match(values[i], iso)) << values[i];
            const double dElapsed = std::stod(values[i + 1]);
            EXPECT_GE(dElapsed, dLast);
            dLast = dElapsed;
        }
    }
    // Nothing on the console: the run was quiet and had no error.
    EXPECT_EQ(console->output(), "");
}

// Without --quiet too, standard output holds JSON alone, as a reader such
// as jq needs it (tallyvolt --json | jq .): the banner, the help of an
// unknown letter, the search and the announcement go to the error stream,
// here the console.
TEST_F(OutputE2e, JsonKeepsStandardOutputToTheLines)
{
    if (!jsonQueryAvailable())
        GTEST_SKIP() << "jq is not installed";
    startMeters({"--rate", "10", "--meter", "3=1.234,V,DC"});
    auto console = runToFile({"--json", "-x", "-i", "0"}, "out.json");
    const std::string sPrompt = "Dr\x81" "cken Sie eine beliebige Taste . . .";
    ASSERT_TRUE(console->waitFor(sPrompt, START_MS)) << console->output();
    // The search waits for the key; and a key typed before the prompt has
    // turned the echo off would stand on the console.
    EXPECT_FALSE(console->waitFor(SEARCH, 300));
    console->type(" ");
    endAfterLines(*console, "out.json", 3);
    const std::string sText = work.read("out.json");
    ASSERT_NO_FATAL_FAILURE(expectJsonMeterLines(sText, linesOf(sText).size(),
                                                 "[\"COM3\",1.234,\"V\",\"DC\",[],null]"));
    const std::string out = withoutSpinner(console->output());
    EXPECT_EQ(out, expectBanner(out) + "Unbekannte Option -x.\n" +
                       withoutSection(work.read("tallyvolthelp.txt"), "WINDOWS") + sPrompt + "\n" +
                       SEARCH + BACK_TO_START + "DT-9062 gefunden an COM3, \n" + ANNOUNCEMENT +
                       STARS + "{\"summary\":" + after(out, STARS + "{\"summary\":"));
}

// Standard output holds the header and the data lines, nothing else; the
// console (the error stream) gets nothing but the help of an unknown
// letter.
TEST_F(OutputE2e, QuietLeavesStandardOutputToTheData)
{
    startMeters({"--rate", "10", "--meter", "3=1.234,V,DC"});
    auto console = runToFile(
        {"--quiet", "-i", "0", "-x", "-h", "Nr.{\t#p [#u]}", "-l", "#n{\t#v}"}, "werte.txt");
    const std::string sPrompt = "Dr\x81" "cken Sie eine beliebige Taste . . .";
    ASSERT_TRUE(console->waitFor(sPrompt, START_MS)) << console->output();
    // The search waits for the key; and a key typed before the prompt has
    // turned the echo off would stand on the console.
    EXPECT_FALSE(console->waitFor(SEARCH, 300));
    console->type(" ");
    endAfterLines(*console, "werte.txt", 4);
    const std::vector<std::string> lines = linesOf(work.read("werte.txt"));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Nr.\tCOM3 [V]");
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], std::to_string(i) + "\t1.234");
    EXPECT_EQ(console->output(), "Unbekannte Option -x.\n" +
                                     withoutSection(work.read("tallyvolthelp.txt"), "WINDOWS") +
                                     sPrompt + "\n");
}

// The log in UTF-8 when asked, code page 850 otherwise; the console keeps
// code page 850 either way (the terminal here is not UTF-8).
TEST_F(OutputE2e, Utf8LogFile)
{
    startMeters({"--rate", "10", "--meter", "3=21.5,degC"});
    const struct {
        bool bUtf8;
        std::string sDegree;
    } cases[] = {{true, "\xC2\xB0"}, {false, "\xF8"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bUtf8 ? "--utf8" : "code page 850");
        std::vector<std::string> args = {"COM3", "-i", "0", "-f", "log.txt", "-h",
                                         "\x84 #p [#u]", "-l", "#v #u"};
        if (c.bUtf8)
            args.push_back("--utf8");
        auto console = run(args);
        ASSERT_TRUE(console->waitFor("21.5 \xF8" "C\n21.5 \xF8" "C\n", START_MS))
            << console->output();
        console->type("q");
        EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));
        const std::vector<std::string> logged = linesOf(work.read("log.txt"));
        ASSERT_GE(logged.size(), 3u);
        // The a-umlaut of the header, too.
        EXPECT_EQ(logged[0], (c.bUtf8 ? "\xC3\xA4" : "\x84") + std::string(" COM3 [") +
                                 c.sDegree + "C]");
        for (size_t i = 1; i < logged.size(); ++i)
            EXPECT_EQ(logged[i], "21.5 " + c.sDegree + "C");
    }
}

}  // namespace
