// A log that holds the writes up for a while (a pipe whose reader pauses,
// a network share that stalls) costs no frame: what came meanwhile is
// written once the log takes lines again.

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2efixture.h"
#include "smallfifo.h"

namespace {

// Reads the FIFO as it fills, pausing for a while after the first
// seconds, until the writer closes it.
std::string readPausing(SmallFifo& fifo, std::chrono::seconds tBefore, std::chrono::seconds tPause,
                        const std::atomic<bool>& bGiveUp)
{
    std::string sRead;
    const auto tStart = std::chrono::steady_clock::now();
    bool bPaused = false;
    while (!bGiveUp) {
        if (!bPaused && std::chrono::steady_clock::now() - tStart >= tBefore) {
            std::this_thread::sleep_for(tPause);
            bPaused = true;
        }
        pollfd pfd{fifo.fd(), POLLIN, 0};
        if (::poll(&pfd, 1, 100) <= 0)
            continue;
        const std::string sNow = fifo.readNow();
        // The end of the writer, once it had opened the FIFO.
        if (sNow.empty() && (pfd.revents & POLLHUP) && !sRead.empty())
            break;
        sRead += sNow;
    }
    return sRead;
}

// Each line's number in its kind of run: the frame's own number, or the
// second of the grid the line stands for.
long numberOf(const std::string& sLine)
{
    if (sLine.size() >= 8 && sLine[2] == ':' && sLine[5] == ':')
        return std::atol(sLine.c_str()) * 3600 + std::atol(sLine.c_str() + 3) * 60 +
               std::atol(sLine.c_str() + 6);
    return std::atol(sLine.c_str());
}

struct SlowLogCase {
    const char* sName;
    int nMeters;  // on COM3 and after
    const char* pInterval;
    std::string sLine;  // numbered lines, one after the other, long enough
    std::size_t nAtLeast;
};

void PrintTo(const SlowLogCase& c, std::ostream* os)
{
    *os << c.sName;
}

}  // namespace

class SlowLog : public E2eTest, public testing::WithParamInterface<SlowLogCase> {};

TEST_P(SlowLog, PipeThatPausesTenSecondsLosesNothing)
{
    // Each frame shows its own number: a lost one leaves a gap.
    const SlowLogCase& c = GetParam();
    startMeters({"--rate", "max", "--meter", "3-" + std::to_string(2 + c.nMeters) + "=count,V,DC"});
    std::vector<std::string> args = {"-i", c.pInterval, "-f", "log.fifo", "-h", "-", "-l", c.sLine,
                                     "--duration", "16"};
    for (int i = 0; i < c.nMeters; ++i)
        args.push_back("COM" + std::to_string(3 + i));
    SmallFifo log(work.path() + "/log.fifo");
    std::atomic<bool> bGiveUp{false};
    std::string sLogged;
    std::thread reader([&] {
        sLogged = readPausing(log, std::chrono::seconds(3), std::chrono::seconds(10), bGiveUp);
    });
    auto console = run(args);
    const int iStatus = console->waitExit(16000 + EXIT_MS);
    bGiveUp = true;
    reader.join();
    EXPECT_TRUE(exitedWith(iStatus, 0)) << console->output();
    EXPECT_EQ(console->output().find("verloren"), std::string::npos) << console->output();

    std::vector<long> numbers;
    std::istringstream in(sLogged);
    for (std::string s; std::getline(in, s);)
        numbers.push_back(numberOf(s));
    ASSERT_GE(numbers.size(), c.nAtLeast);
    for (std::size_t i = 1; i < numbers.size(); ++i)
        ASSERT_EQ(numbers[i], numbers[i - 1] + 1) << "after line " << i;
}

// Some 17 frames a second for 16 seconds, all of them; a line on each of
// the 16 seconds of the grid, each line long enough, with the readings of
// many meters, to fill the pipe before the pause ends.
INSTANTIATE_TEST_SUITE_P(E2e, SlowLog,
                         testing::Values(SlowLogCase{"EveryFrame", 1, "0",
                                                     "#v(.0) " + std::string(70, 'x'), 16 * 12},
                                         SlowLogCase{"Grid", 32, "1",
                                                     "#e {#v(.0) " + std::string(30, 'x') + "}",
                                                     15}),
                         [](const testing::TestParamInfo<SlowLogCase>& info) {
                             return info.param.sName;
                         });
