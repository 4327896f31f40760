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

using SlowLog = E2eTest;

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

}  // namespace

TEST_F(SlowLog, PipeThatPausesTenSecondsLosesNoFrame)
{
    // Each frame shows its own number: a lost one leaves a gap.
    startMeters({"--rate", "max", "--meter", "3=count,V,DC"});
    SmallFifo log(work.path() + "/log.fifo");
    std::atomic<bool> bGiveUp{false};
    std::string sLogged;
    std::thread reader([&] {
        sLogged = readPausing(log, std::chrono::seconds(3), std::chrono::seconds(10), bGiveUp);
    });
    auto console = run({"COM3", "-i", "0", "-f", "log.fifo", "-h", "-", "-l",
                        "#v(.0) " + std::string(70, 'x'), "--duration", "16"});
    const int iStatus = console->waitExit(16000 + EXIT_MS);
    bGiveUp = true;
    reader.join();
    EXPECT_TRUE(exitedWith(iStatus, 0)) << console->output();
    EXPECT_EQ(console->output().find("verloren"), std::string::npos) << console->output();

    std::vector<long> numbers;
    std::istringstream in(sLogged);
    for (std::string s; std::getline(in, s);)
        numbers.push_back(std::atol(s.c_str()));
    // Some 17 frames a second for 16 seconds, all of them.
    ASSERT_GT(numbers.size(), 16u * 12);
    for (std::size_t i = 1; i < numbers.size(); ++i)
        ASSERT_EQ(numbers[i], numbers[i - 1] + 1) << "after line " << i;
}
