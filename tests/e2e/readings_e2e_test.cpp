// What the lines say of a meter's reading, as a user meets it: a meter
// that falls silent, a display of letters, and the summary a run ends with.

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "e2efixture.h"
#include "jsonquery.h"
#include "textparts.h"

namespace {

using ReadingsE2e = E2eTest;

// Every line that holds text, without its line end.
std::set<std::string> distinctLines(const std::string& text)
{
    const std::vector<std::string> lines = linesOf(text);
    return std::set<std::string>(lines.begin(), lines.end());
}

// The meter of COM7 is switched off a few seconds into the run and on
// again: its last reading stands in its columns until its silence is told,
// then they are empty, until it sends again. The summary counts the time.
TEST_F(ReadingsE2e, SilencedMeterLeavesItsColumnsEmptyUntilItSendsAgain)
{
    startMeters({"--rate", "10", "--meter", "3=1.234,V,DC"});
    MeterSim meter7(ports.path(),
                    {"--rate", "10", "--silent-after", "3", "--meter", "7=-0.5,mV,AC,hold"});
    auto console = run({"COM3", "COM7", "-i", "0", "-f", "log.txt", "-h", "-", "-l",
                        "#n{\t#v #u #c #i}"});
    const std::string sSilent = "COM7: seit 5 s keine Messdaten, seine Spalten bleiben leer.\n";
    ASSERT_TRUE(console->waitFor(sSilent, START_MS + 8000)) << console->output();
    ASSERT_TRUE(console->waitUntil(
        [&](const std::string& out) { return after(out, sSilent).find("\t   \n") != std::string::npos; },
        START_MS))
        << console->output();
    meter7.toggleSilence();
    const std::string sBack = "COM7: Messdaten kommen wieder.\n";
    ASSERT_TRUE(console->waitUntil(
        [&](const std::string& out) { return after(out, sBack).find("hold\n") != std::string::npos; },
        START_MS))
        << console->output();
    console->type("q");
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));

    // Whole lines, then lines with COM7 empty, then whole ones again.
    const std::string sLog = work.read("log.txt");
    static const std::regex EXPECTED("([0-9]+\t1\\.234 V DC \t-0\\.5 mV AC hold\n)+"
                                     "([0-9]+\t1\\.234 V DC \t   \n)+"
                                     "([0-9]+\t1\\.234 V DC \t-0\\.5 mV AC hold\n)+");
    EXPECT_TRUE(std::regex_match(sLog, EXPECTED)) << sLog;
    // On the console the silence is told before the first empty line.
    const std::string sShown = afterAnnouncement(console->output());
    EXPECT_LT(sShown.find(sSilent), sShown.find("\t   \n")) << sShown;
    std::smatch silent;
    const std::string sSummary = summaryOf(console->output());
    ASSERT_TRUE(std::regex_search(sSummary, silent, std::regex("\nCOM7 .* 00:00:(\\d\\d) ")))
        << sSummary;
    EXPECT_GE(std::stoi(silent[1]), 5) << sSummary;
}

// Whatever the display shows, the line shows: a number, letters with their
// sign, an overload; never a 0 made up for letters.
TEST_F(ReadingsE2e, LetterDisplaysAreWrittenAsShown)
{
    const struct {
        const char* pDisplay;  // as the simulator plays it
        const char* pLine;     // as the data line "#v|#u" writes it
        const char* pJson;     // value, display and overload, as jq reads them
    } cases[] = {
        {"1.5,V,DC", "1.5|V", "[1.5,null,null]"},
        {"oPEn,degC", "oPEn|\xF8" "C", "[null,\"oPEn\",null]"},
        {"-Err,V", "-Err|V", "[null,\"-Err\",null]"},
        {"E", "E|", "[null,\"E\",null]"},
        {"0L,kOhm", "inf|kOhm", "[null,null,\"+\"]"},
    };
    std::string sScript;
    std::set<std::string> lines;
    std::set<std::string> values;
    for (const auto& c : cases) {
        sScript += (sScript.empty() ? "" : ";") + std::string(c.pDisplay) + "@0.3";
        lines.insert(c.pLine);
        values.insert(c.pJson);
    }
    startMeters({"--rate", "10", "--meter", "3=" + sScript});

    // Until every display has been shown twice over.
    auto console = run({"COM3", "-i", "0", "-f", "log.txt", "-h", "-", "-l", "#v|#u"});
    console->waitFor("\x01 never shown", 3500);
    console->type("q");
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));
    EXPECT_EQ(distinctLines(work.read("log.txt")), lines);

    if (!jsonQueryAvailable())
        GTEST_SKIP() << "jq is not installed";
    console = run({"COM3", "--json", "-i", "0", "-f", "log.json"});
    console->waitFor("\x01 never shown", 3500);
    console->type("q");
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));
    const JsonQuery q =
        queryJson(".meters[0] | [.value, .display, .overload]", work.read("log.json"));
    ASSERT_EQ(q.iStatus, 0) << q.sOut;
    EXPECT_EQ(distinctLines(q.sOut), values);
    // The summary ends the error stream as one object, and stays out of the log.
    const JsonQuery summary = queryJson(".summary.meters[] | [.port, .readings > 20, .spoilt]",
                                        linesOf(console->output()).back());
    EXPECT_EQ(summary.sOut, "[\"COM3\",true,0]\n") << console->output();
    EXPECT_EQ(work.read("log.json").find("summary"), std::string::npos);
}

// Two aligned tables: the meters with their readings, silence and spoilt
// frames, then each meter's numbers per unit.
TEST_F(ReadingsE2e, SummaryTellsReadingsRangesAndSpoiltFrames)
{
    startMeters({"--rate", "10", "--meter", "3=1.5,V,DC@0.5;2.5,V,DC@0.5;0L,V,DC@0.5"});
    MeterSim faulty(ports.path(),
                    {"--rate", "10", "--fault", "drop:3", "--meter", "7=-0.5,mV,AC"});
    auto console = run({"COM3", "COM7", "-i", "0", "--duration", "3", "-h", "-", "-l", "#n"});
    EXPECT_TRUE(exitedWith(console->waitExit(START_MS + EXIT_MS), 0));

    const std::string sSummary = summaryOf(console->output());
    static const std::regex EXPECTED(
        "Zusammenfassung der Messung \\(00:00:03\\):\n"
        "Port  Ger\x84t    Messwerte  ohne Messdaten  gest\x94rte Rahmen\n"
        "COM3  DT-9062  +([0-9]+)        00:00:00                0\n"
        "COM7  DT-9062  +([0-9]+)        00:00:00  +([0-9]+)\n"
        "\n"
        "Port  Einheit  Anzahl  Minimum  Maximum  Mittelwert\n"
        "COM3  V DC  +([0-9]+)  +1\\.5  +2\\.5  +[0-9.]+\n"
        "COM7  mV AC  +([0-9]+)  +-0\\.5  +-0\\.5  +-0\\.5\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(sSummary, match, EXPECTED)) << sSummary;
    // Ten frames a second for three seconds; every third of COM7's spoilt,
    // and the overloads of COM3 counted among its readings, not its numbers.
    EXPECT_GE(std::stoi(match[1]), 20);
    EXPECT_GE(std::stoi(match[2]), 12);
    EXPECT_GE(std::stoi(match[3]), 5);
    EXPECT_LT(std::stoi(match[4]), std::stoi(match[1]));
    EXPECT_EQ(std::stoi(match[5]), std::stoi(match[2]));
    // Aligned: the columns stand right-aligned, so each table's rows are
    // as long as its heading.
    const std::vector<std::string> rows = linesOf(sSummary);
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[2].size(), rows[1].size());
    EXPECT_EQ(rows[3].size(), rows[1].size());
    EXPECT_EQ(rows[6].size(), rows[5].size());
    EXPECT_EQ(rows[7].size(), rows[5].size());
}

}  // namespace
