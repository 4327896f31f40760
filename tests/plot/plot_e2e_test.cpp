// tallyvolt-plot on logs that tallyvolt wrote from simulated meters: the
// chart is well-formed XML and a renderer draws it at its size, with the
// series to see; and the program's errors.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <fstream>
#include <regex>

#include "consolerun.h"
#include "plotoptions.h"
#include "programrun.h"
#include "ptypair.h"
#include "simprocess.h"
#include "tallyvoltcommand.h"
#include "workdir.h"
#include "textparts.h"
#include "svgseries.h"
#include "xmlcheck.h"

namespace {

// How long tallyvolt logs: at 10 frames a second and -i 0, a few dozen lines.
constexpr int LOG_MS = 3000;
constexpr int EXIT_MS = 10000;

void writeFile(const std::string& sPath, const std::string& text)
{
    std::ofstream(sPath, std::ios::binary) << text;
}

// Width and height that the root element gives; 0 when it gives none.
std::pair<unsigned, unsigned> svgSize(const std::string& svg)
{
    std::smatch match;
    if (!std::regex_search(svg, match, std::regex("<svg [^>]*width=\"([0-9]+)\" height=\"([0-9]+)\"")))
        return {0, 0};
    return {std::stoul(match[1]), std::stoul(match[2])};
}

// Width and height from a PNG file's header; 0 when it is no PNG.
std::pair<unsigned, unsigned> pngSize(const std::string& png)
{
    static const std::string SIGNATURE = "\x89PNG\r\n\x1a\n";
    if (png.size() < 24 || png.compare(0, 8, SIGNATURE) != 0 || png.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    auto bigEndian = [&](size_t i) {
        unsigned v = 0;
        for (size_t k = 0; k < 4; ++k)
            v = v << 8 | static_cast<unsigned char>(png[i + k]);
        return v;
    };
    return {bigEndian(16), bigEndian(20)};
}

// The PNG that rsvg-convert makes of an SVG text.
std::string rendered(const WorkDir& work, const std::string& sName, const std::string& svg)
{
    writeFile(work.path() + "/" + sName + ".svg", svg);
    const ProgramRun run =
        runProgram({RSVG_CONVERT, sName + ".svg", "-o", sName + ".png"}, work.path());
    EXPECT_EQ(run.iStatus, 0) << run.sErr;
    return work.read(sName + ".png");
}

struct LogCase {
    const char* pName;
    std::vector<std::string> meters;  // simulator options
    std::vector<std::string> args;    // tallyvolt options
    std::string sLog;
    std::string sSvg;
    size_t nPanels;
    std::vector<std::string> texts;   // shown in the chart
    std::string sWarnings = {};       // on the error stream
};

void PrintTo(const LogCase& c, std::ostream* os)
{
    *os << c.pName;
}

const LogCase LOG_CASES[] = {
    // The demo's meters, with an overload among the resistances.
    {"DefaultLayout",
     {"--rate", "10", "--meter", "3=ramp:1.00:0.25,V,DC", "--meter",
      "7=0.998,kOhm,Auto@1;0L,kOhm@0.5;2.205,kOhm,Auto,hold@1"},
     {"-i", "0", "-f", "log.txt", "COM3", "COM7"},
     "log.txt", "log.svg", 2,
     {">COM3<", ">COM7<", " V<", " kOhm<", ">Start am ", "l-4 7h8z"}},
    // The README's CSV example.
    {"CsvWithDecimalCommas",
     {"--rate", "10", "--meter", "3=ramp:1.00:0.25,V,DC", "--meter", "4=-0.5,mV,AC@1;0.75,mV,AC@1"},
     {"-i", "0", "-f", "werte.csv", "-h", "Zeit;{#p (#u);}", "-l", "#t;{#v(,3);}", "COM3", "COM4"},
     "werte.csv", "werte.svg", 2,
     {">COM3<", ">COM4<", ",0 V<", " mV<", ">Uhrzeit<"}},
    // The default layout of a meter turned from volts (auto range into mV)
    // to resistance, with an overload: every reading under its own unit.
    {"UnitChangesMidRun",
     {"--rate", "10", "--meter", "3=1.234,V,DC@0.8;-0.512,mV,DC@0.8;0L,MOhm@0.8;0.5,MOhm@0.8"},
     {"-i", "0", "-f", "log.txt", "COM3"},
     "log.txt", "log.svg", 2,
     {">COM3<", " V<", " MOhm<", "l-4 7h8z"},
     "Warnung: COM3 wechselt die Einheit (V, MOhm): eine Kurve je Einheit\n"},
    // JSON lines with micro, degrees, an overload and a display of letters.
    {"JsonLog",
     {"--rate", "10", "--meter", "3=12.5,myA,DC@0.5;0L,myA,DC@0.3", "--meter",
      "7=21.5,degC@0.5;oPEn,degC@0.3;22.0,degC@0.5"},
     {"--json", "-i", "0", "-f", "log.json", "COM3", "COM7"},
     "log.json", "log.svg", 2,
     {">COM3<", ">COM7<", " \xc2\xb5" "A<", " \xc2\xb0" "C<", ">Start am ", "l-4 7h8z"}},
};

class PlotRun : public testing::TestWithParam<LogCase> {
protected:
    PortDir ports;
    WorkDir work;
};

TEST_P(PlotRun, DrawsTheLogOfASimulatorRun)
{
    const LogCase& c = GetParam();
    MeterSim meters(ports.path(), c.meters);
    {
        ConsoleRun console(tallyvoltCommand(ports.path()), c.args, work.path());
        console.waitFor("\x01 never shown", LOG_MS);
        console.type("q");
        const int iStatus = console.waitExit(EXIT_MS);
        ASSERT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0) << console.output();
    }
    const std::string sLog = work.read(c.sLog);
    ASSERT_GT(occurrences(sLog, "\n"), 10u) << sLog;

    const ProgramRun plot = runProgram({PLOT_BIN, c.sLog}, work.path());
    ASSERT_EQ(plot.iStatus, 0) << plot.sErr;
    EXPECT_EQ(plot.sOut, "SVG-Datei: " + c.sSvg + "\n");
    EXPECT_EQ(plot.sErr, c.sWarnings);
    const std::string svg = work.read(c.sSvg);
    std::string sWhy;
    ASSERT_TRUE(wellFormedXml(svg, sWhy)) << sWhy;
    EXPECT_EQ(occurrences(svg, "<g class=\"panel\">"), c.nPanels);
    for (const std::string& text : c.texts)
        EXPECT_NE(svg.find(text), std::string::npos) << text;

    // Rendered at the size the chart names, and not blank: the picture
    // differs from an empty page of that size and from the chart without
    // its lines.
    const auto size = svgSize(svg);
    ASSERT_GT(size.first, 0u);
    const std::string png = rendered(work, "chart", svg);
    EXPECT_EQ(pngSize(png), size);
    const std::string sBlank = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\""
                               + std::to_string(size.first) + "\" height=\""
                               + std::to_string(size.second) + "\"><rect width=\"100%\" "
                               "height=\"100%\" fill=\"#fff\"/></svg>\n";
    EXPECT_NE(png, rendered(work, "blank", sBlank));
    const std::string sNoLines =
        std::regex_replace(svg, std::regex("<g class=\"series\"[^]*?</g>\n"), "");
    ASSERT_LT(sNoLines.size(), svg.size());
    EXPECT_NE(png, rendered(work, "nolines", sNoLines));
}

INSTANTIATE_TEST_SUITE_P(Logs, PlotRun, testing::ValuesIn(LOG_CASES),
                         [](const auto& info) { return std::string(info.param.pName); });

// A meter switched off for a while beside one that goes on: in the log its
// columns are empty once its silence is told, and in the chart its line
// breaks there, in the text log and in the JSON log alike.
TEST(PlotGap, SilentMeterBreaksItsLine)
{
    for (const bool bJson : {false, true}) {
        SCOPED_TRACE(bJson ? "JSON" : "text");
        PortDir ports;
        WorkDir work;
        MeterSim steady(ports.path(), {"--rate", "10", "--meter", "3=1.5,V,DC"});
        MeterSim switched(ports.path(), {"--rate", "10", "--meter", "7=0.998,kOhm"});
        const std::string sLog = bJson ? "log.json" : "log.txt";
        std::vector<std::string> args = {"-i", "0", "-f", sLog, "COM3", "COM7"};
        if (bJson)
            args.push_back("--json");
        ConsoleRun console(tallyvoltCommand(ports.path()), args, work.path());
        console.waitFor("\x01 never shown", 1000);
        switched.toggleSilence();
        ASSERT_TRUE(console.waitFor("COM7: seit 5 s keine Messdaten", 10000)) << console.output();
        console.waitFor("\x01 never shown", 1000);
        switched.toggleSilence();
        ASSERT_TRUE(console.waitFor("COM7: Messdaten kommen wieder.", 10000)) << console.output();
        console.waitFor("\x01 never shown", 1000);
        console.type("q");
        const int iStatus = console.waitExit(EXIT_MS);
        ASSERT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0) << console.output();

        const ProgramRun plot = runProgram({PLOT_BIN, sLog}, work.path());
        ASSERT_EQ(plot.iStatus, 0) << plot.sErr;
        EXPECT_EQ(plot.sErr, "");
        const std::vector<std::string> paths = seriesPaths(work.read("log.svg"));
        ASSERT_EQ(paths.size(), 2u);
        EXPECT_EQ(occurrences(paths[0], "M"), 1u) << paths[0];
        EXPECT_EQ(occurrences(paths[1], "M"), 2u) << paths[1];
    }
}

const std::string GOOD_LOG = "Zeit;COM3 (V);\n00:00:00;1,5;\n00:00:01;1,6;\n";

struct ErrorCase {
    const char* pName;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> args;
    std::string sError;
};

void PrintTo(const ErrorCase& c, std::ostream* os)
{
    *os << c.pName;
}

const ErrorCase ERROR_CASES[] = {
    {"NoSuchFile", {}, {"fehlt.txt"},
     "Log-Datei nicht lesbar: fehlt.txt (No such file or directory)\n"},
    {"AFolder", {}, {"."}, "Log-Datei nicht lesbar: . (Is a directory)\n"},
    {"EmptyLog", {{"leer.txt", ""}}, {"leer.txt"}, "Die Log-Datei ist leer: leer.txt\n"},
    {"OnlyAHeader", {{"kopf.txt", "Start am 5.3.2024 um 09:05:07 Uhr\nNr.\tZeit\t\tCOM3 [V]\t\n"}},
     {"kopf.txt"}, "Die Log-Datei enth\x84lt keine Messwerte: kopf.txt\n"},
    {"NoNumericColumn", {{"zeit.txt", "Nr.\tZeit\n1\t00:00:01\n2\t00:00:02\n"}}, {"zeit.txt"},
     "Keine Spalte mit Zahlen in der Log-Datei: zeit.txt\n"},
    {"SvgWouldBeTheLog", {{"log.svg", GOOD_LOG}}, {"log.svg"},
     "Die SVG-Datei w\x84re die Log-Datei selbst: log.svg\n"},
    {"NoLogButAText", {{"README.md", "# Notes\n\n2400\nThe meter sends 14 bytes.\n"
                                      "It has 4 digits.\nSee below.\nOr above.\n"}},
     {"README.md"},
     "Keine Log-Datei von tallyvolt: README.md (nur 1 von 5 Zeilen sind Messwerte)\n"},
    {"NoLogButAProgram", {{"prog", std::string("\x7f" "ELF\x02\x01\x01\0\0", 9) + "\x03\x3e\0\x01\n"
                                   "1.5\n\x10\x02\n1.6\n"}},
     {"prog"}, "Keine Log-Datei (Bin\x84rdaten, kein Text): prog\n"},
    {"UnknownOption", {{"log.txt", GOOD_LOG}}, {"-x", "log.txt"},
     std::string("Unbekannte Option: -x\n") + plotUsage()},
    {"NoLogFile", {}, {}, std::string("Keine Log-Datei angegeben\n") + plotUsage()},
    {"OptionWithoutValue", {{"log.txt", GOOD_LOG}}, {"log.txt", "-o"},
     std::string("Option -o ohne Wert\n") + plotUsage()},
};

class PlotError : public testing::TestWithParam<ErrorCase> {
protected:
    WorkDir work;
};

TEST_P(PlotError, GermanTextAndStatus1AndNoChart)
{
    const ErrorCase& c = GetParam();
    for (const auto& file : c.files)
        writeFile(work.path() + "/" + file.first, file.second);
    std::vector<std::string> args = {PLOT_BIN};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramRun run = runProgram(args, work.path());
    EXPECT_EQ(run.iStatus, 1);
    EXPECT_EQ(run.sErr, c.sError);
    EXPECT_EQ(run.sOut, "");
    // the help file, the files of the case, nothing else
    EXPECT_EQ(work.fileCount(), 1 + c.files.size());
    for (const auto& file : c.files)
        EXPECT_EQ(work.read(file.first), file.second);
}

INSTANTIATE_TEST_SUITE_P(Errors, PlotError, testing::ValuesIn(ERROR_CASES),
                         [](const auto& info) { return std::string(info.param.pName); });

TEST(PlotProgram, SkippedLinesGetOneWarning)
{
    WorkDir work;
    writeFile(work.path() + "/log.txt",
              "Zeit;COM3 (V);\n00:00:00;1,5;\n00:00:01;1\n00:00:02;x;\n00:00:03;1,6;\n");
    const ProgramRun run =
        runProgram({PLOT_BIN, "log.txt", "-o", "bild.svg", "--title", "Netzteil & Co"}, work.path());
    EXPECT_EQ(run.iStatus, 0);
    EXPECT_EQ(run.sErr,
              "Warnung: 2 Zeilen der Log-Datei nicht lesbar, \x81" "bersprungen (erste: Zeile 3)\n");
    EXPECT_EQ(run.sOut, "SVG-Datei: bild.svg\n");
    const std::string svg = work.read("bild.svg");
    EXPECT_NE(svg.find("<title>Netzteil &amp; Co</title>"), std::string::npos);
    EXPECT_FALSE(work.has("log.svg"));
}

TEST(PlotProgram, VersionIsTold)
{
    WorkDir work;
    const ProgramRun run = runProgram({PLOT_BIN, "--version"}, work.path());
    EXPECT_EQ(run.iStatus, 0);
    EXPECT_EQ(run.sOut, "tallyvolt-plot 1.1\n");
    EXPECT_EQ(run.sErr, "");
}

}  // namespace
