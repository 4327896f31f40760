// The Windows program under Wine with many meters at the line's limit:
// every frame of every meter reaches the log.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "winee2efixture.h"

namespace {

using WineLoad = WineE2eTest;

constexpr int FIRST_PORT = 5;
constexpr int N_METERS = 16;

// The simulator throws away what waits unread on a pseudo-terminal that no
// program has marked exclusive, as a port nobody holds gets nothing; a
// program on Linux marks the ports it opens, Wine does not. A frame whose
// last byte the Windows program reads a byte's time after it came (a busy
// machine) would lose that byte, a fault of the test's meters only: the
// test marks the ports for the program once it holds them.
bool markExclusive(const std::string& sDosDevices, std::string& sWhy)
{
    for (int iPort = FIRST_PORT; iPort < FIRST_PORT + N_METERS; ++iPort) {
        const std::string sLink = sDosDevices + "/com" + std::to_string(iPort);
        const std::string sDevice = std::filesystem::read_symlink(sLink).string();
        const int iFd = ::open(sDevice.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (iFd < 0 || ::ioctl(iFd, TIOCEXCL) != 0) {
            sWhy = sDevice + ": " + std::strerror(errno);
            if (iFd >= 0)
                ::close(iFd);
            return false;
        }
        ::close(iFd);
    }
    return true;
}

// The data lines of a log with a counting meter in every column (the
// default line: number, time, then value and unit of each meter).
std::vector<std::vector<long>> countsOf(const std::string& sLog)
{
    std::vector<std::vector<long>> rows;
    std::istringstream in(sLog);
    std::string sLine;
    while (std::getline(in, sLine)) {
        if (sLine.empty() || !std::isdigit(static_cast<unsigned char>(sLine[0])))
            continue;
        std::vector<std::string> fields;
        std::istringstream line(sLine);
        for (std::string sField; std::getline(line, sField, '\t');)
            fields.push_back(sField);
        std::vector<long> row;
        for (int i = 0; i < N_METERS; ++i)
            row.push_back(2 + 2 * i < static_cast<int>(fields.size())
                              ? std::strtol(fields[2 + 2 * i].c_str(), nullptr, 10)
                              : -1);
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

// With -i 0 a line follows whenever a meter's frame would replace one not
// yet shown, so each frame is in some line: a count that jumps is a frame
// missed.
TEST_F(WineLoad, SixteenMetersAtTheLinesLimitLoseNoFrame)
{
    startMeters({"--rate", "max", "--spread", "--meter",
                 std::to_string(FIRST_PORT) + "-" + std::to_string(FIRST_PORT + N_METERS - 1) +
                     "=count,V"});
    std::vector<std::string> args = {"--duration", "18", "-i", "0", "-f", "log.txt"};
    for (int iPort = FIRST_PORT; iPort < FIRST_PORT + N_METERS; ++iPort)
        args.push_back("COM" + std::to_string(iPort));
    auto console = run(args, "out.txt");

    const auto tGiveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(START_MS);
    while (countsOf(work.read("log.txt")).empty() && std::chrono::steady_clock::now() < tGiveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_FALSE(countsOf(work.read("log.txt")).empty()) << screen(*console);
    std::string sWhy;
    ASSERT_TRUE(markExclusive(dosDevices(), sWhy)) << sWhy;
    // Frames on their way while the ports were marked are not counted.
    const std::size_t nBefore = countsOf(work.read("log.txt")).size() + 17;

    EXPECT_TRUE(exitedWith(console->waitExit(START_MS + 18000 + EXIT_MS), 0)) << screen(*console);
    const std::vector<std::vector<long>> rows = countsOf(work.read("log.txt"));
    ASSERT_GT(rows.size(), nBefore + 10 * 17) << "far fewer lines than frames";
    long nMissed = 0;
    std::string sFirst;
    for (std::size_t i = nBefore + 1; i < rows.size(); ++i) {
        for (int j = 0; j < N_METERS; ++j) {
            const long nStep = ((rows[i][j] - rows[i - 1][j]) % 10000 + 10000) % 10000;
            if (nStep <= 1)
                continue;
            nMissed += nStep - 1;
            if (sFirst.empty())
                sFirst = "COM" + std::to_string(FIRST_PORT + j) + " from " +
                         std::to_string(rows[i - 1][j]) + " to " + std::to_string(rows[i][j]);
        }
    }
    EXPECT_EQ(nMissed, 0) << "first: " << sFirst << " of " << (rows.size() - nBefore) * N_METERS;
}
