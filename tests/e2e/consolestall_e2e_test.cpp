// Standard output into a pipe that nobody reads (a pager nobody scrolls, a
// program that has stopped reading): however the run ends, it ends within
// moments, with its log complete, the terminal as it was, and the error
// stream saying that the console's lines were given up.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2efixture.h"
#include "smallfifo.h"
#include "tallyvoltcommand.h"

namespace {

enum class End { KEY, TERM, DURATION, COUNT };

struct EndCase {
    const char* sName;
    End end;
};

void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.sName;
}

class ConsoleTakesNothing : public E2eTest, public testing::WithParamInterface<EndCase> {};

// A line of the run: its number, then enough to fill the pipe soon.
const std::string PADDING(70, 'x');

// The lines of text, the last one also when it has no line end.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string s; std::getline(in, s);)
        lines.push_back(s);
    return lines;
}

// Whether lines, from the first, are "1 xx..x", "2 xx..x", ... (the last
// one may be cut short).
bool numberedFromOne(const std::vector<std::string>& lines, std::string& sWhy)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string sWanted = std::to_string(i + 1) + " " + PADDING;
        const bool bLast = i + 1 == lines.size();
        if (lines[i] != sWanted && !(bLast && sWanted.compare(0, lines[i].size(), lines[i]) == 0)) {
            sWhy = "line " + std::to_string(i + 1) + ": " + lines[i];
            return false;
        }
    }
    return true;
}

double secondsSinceModified(const std::string& sPath)
{
    struct stat st {};
    if (::stat(sPath.c_str(), &st) != 0)
        return -1;
    const auto tModified = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
    return std::chrono::duration<double>(std::chrono::system_clock::now() - tModified).count();
}

}  // namespace

TEST_P(ConsoleTakesNothing, RunEndsWithinMomentsWithItsLogComplete)
{
    const End end = GetParam().end;
    startMeters({"--rate", "max", "--meter", "3=1.234,V,DC"});
    SmallFifo output(work.path() + "/out.fifo");
    ConsoleCommand command = tallyvoltCommand(ports.path());
    command.sStdoutFile = "out.fifo";
    std::vector<std::string> args = {"COM3", "-i", "0", "-f", "log.txt", "-h", "Kopf", "-l",
                                     "#n " + PADDING};
    if (end == End::DURATION)
        args.insert(args.end(), {"--duration", "6"});
    if (end == End::COUNT)
        args.insert(args.end(), {"--count", "100"});
    ConsoleRun console(command, args, work.path());

    // Full, then the console's queue fills a while. The console shows
    // little meanwhile, so it is not what the wait waits on.
    const auto tGiveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(START_MS);
    while (output.waiting() < SmallFifo::SIZE - 100 && std::chrono::steady_clock::now() < tGiveUp)
        console.waitFor("never written", 50);
    ASSERT_GE(output.waiting(), SmallFifo::SIZE - 100) << console.output();
    console.waitFor("never written", 1500);
    if (end == End::KEY)
        console.type("k");
    if (end == End::TERM)
        console.signal(SIGTERM);

    const int iStatus = console.waitExit(EXIT_MS);
    ASSERT_NE(iStatus, -1) << "still running: " << console.output();
    // The log's last line came just before the end.
    EXPECT_LT(secondsSinceModified(work.path() + "/log.txt"), 3.0);
    EXPECT_TRUE(end == End::TERM ? killedBy(iStatus, SIGTERM) : exitedWith(iStatus, 0))
        << iStatus;
    EXPECT_TRUE(sameSettings(console.settingsNow(), console.settingsBefore()));
    EXPECT_NE(console.output().find("Die Konsole nimmt nichts mehr an, ihre Ausgabe wurde "
                                    "aufgegeben: "),
              std::string::npos)
        << console.output();
    EXPECT_NE(console.output().find(" Zeilen stehen nur in der Log-Datei.\n"), std::string::npos);

    // Every line in the log, numbered without a gap; the console got the
    // first of them.
    const std::vector<std::string> logged = linesOf(work.read("log.txt"));
    ASSERT_GE(logged.size(), 2u);
    EXPECT_EQ(logged.front(), "Kopf");
    const std::vector<std::string> numbered(logged.begin() + 1, logged.end());
    std::string sWhy;
    EXPECT_TRUE(numberedFromOne(numbered, sWhy)) << sWhy;
    if (end == End::COUNT) {
        EXPECT_EQ(numbered.size(), 100u);
    }
    const std::string sShown = after(output.readNow(), "Kopf\n");
    EXPECT_TRUE(numberedFromOne(linesOf(sShown), sWhy)) << sWhy;
    EXPECT_LT(linesOf(sShown).size(), numbered.size());
}

INSTANTIATE_TEST_SUITE_P(E2e, ConsoleTakesNothing,
                         testing::Values(EndCase{"Key", End::KEY}, EndCase{"Term", End::TERM},
                                         EndCase{"Duration", End::DURATION},
                                         EndCase{"Count", End::COUNT}),
                         [](const testing::TestParamInfo<EndCase>& info) {
                             return info.param.sName;
                         });
