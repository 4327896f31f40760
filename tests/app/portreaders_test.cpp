// The ports' reader against simulated meters whose bytes reach their
// pseudo-terminals byte by byte, in pieces, whole, several frames at once
// or late: every frame is read once and soon after its last byte went out.

#include "discovery.h"
#include "frameboard.h"
#include "portreader.h"
#include "ptypair.h"
#include "simprocess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Ports are numbered from 1 to METERS, the board's channels from 0 to METERS - 1.
constexpr int METERS = 4;

// When each frame's last byte went out, by port and frame number.
std::map<int, std::map<long, double>> sentFrames(const std::string& sPath)
{
    std::map<int, std::map<long, double>> sent;
    // A file that cannot be opened gives an empty map; the test then fails on its empty list of
    // lags.
    std::FILE* p = std::fopen(sPath.c_str(), "r");
    if (!p)
        return sent;
    int iPort = 0;
    long iFrame = 0;
    double tSent = 0;
    // Holds the 15 characters that %15s admits and the closing zero.
    char sState[16];
    // Ends at the end of the file or at the first line without all four fields. The times are in
    // seconds and are stored in milliseconds, the unit of the lags.
    while (std::fscanf(p, "%d %ld %lf %15s", &iPort, &iFrame, &tSent, sState) == 4)
        sent[iPort][iFrame] = tSent * 1000;
    std::fclose(p);
    return sent;
}

}  // namespace

TEST(PortReaders, ReadEveryFrameOnceWhateverTheArrival)
{
    const struct {
        const char* sCase;
        std::vector<std::string> args;
        double dMaxLagMs;  // the frame's last byte out to its read
    } cases[] = {
        {"byte by byte", {}, 8},
        {"pieces of 3 to 7 bytes", {"--chunk", "3-7"}, 8},
        {"whole frames", {"--burst", "1"}, 8},
        {"three frames at once", {"--burst", "3"}, 8},
        {"whole frames up to 5 ms late", {"--burst", "1", "--jitter", "5"}, 8},
    };
    std::vector<MeterKind> kinds;
    std::string sUnknown;
    ASSERT_TRUE(kindsOf("dt9062", kinds, sUnknown));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sCase);
        PortDir ports;
        const std::string sSent = ports.path() + "/sent.txt";
        // The meters count, so the value of a reading is taken as its frame number and can be
        // looked up in the file named by --sent.
        std::vector<std::string> args = {"--rate", "max", "--spread", "--sent", sSent, "--meter",
                                         "1-" + std::to_string(METERS) + "=count,V"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        MeterSim sim(ports.path(), args);

        std::vector<std::unique_ptr<ComPort>> comPorts;
        std::vector<PortToRead> toRead;
        for (int i = 1; i <= METERS; ++i) {
            comPorts.push_back(std::make_unique<ComPort>());
            ASSERT_TRUE(openMeterPort(*comPorts.back(), i, kinds[0].pProtocol->line));
            toRead.push_back(PortToRead{comPorts.back().get(), kinds});
        }
        // The callback does nothing, as the loop below fetches the arrivals by itself every 50 ms.
        FrameBoard board(METERS, [] {});
        WakeWishes wishes;
        wishes.bEveryFrame = true;
        wishes.channels.assign(METERS, WakeWishes::NOT);
        board.wish(wishes);
        std::vector<Arrival> arrivals;
        {
            // The block destroys the readers before the ports are closed, since toRead holds bare
            // pointers to them. The loop collects for at least 30 * 50 ms = 1.5 s.
            const PortReaders readers(toRead, board, steadyClock);
            for (int i = 0; i < 30; ++i) {
                usleep(50000);
                const std::vector<Arrival> taken = board.take();
                arrivals.insert(arrivals.end(), taken.begin(), taken.end());
            }
        }
        for (auto& port : comPorts)
            port->close();
        // Stopped before its record of sent frames is read.
        sim.stop();

        const auto sent = sentFrames(sSent);
        std::vector<double> lags;
        for (int iChannel = 0; iChannel < METERS; ++iChannel) {
            std::vector<long> numbers;
            for (const Arrival& arrival : arrivals)
                if (arrival.iChannel == static_cast<std::size_t>(iChannel))
                    numbers.push_back(std::lround(arrival.reading.dValue));
            // Without this floor the loop below would pass on an empty list.
            ASSERT_GE(numbers.size(), 15u) << "port " << iChannel + 1;
            // Once each, none left out, in order.
            for (std::size_t k = 1; k < numbers.size(); ++k)
                EXPECT_EQ(numbers[k], numbers[k - 1] + 1) << "port " << iChannel + 1;
            for (const Arrival& arrival : arrivals) {
                // Channel 0 is port 1 in the record.
                const auto port = sent.find(iChannel + 1);
                if (arrival.iChannel != static_cast<std::size_t>(iChannel) || port == sent.end())
                    continue;
                // A frame without an entry in the record adds no lag; its number has already been
                // checked above.
                const auto frame = port->second.find(std::lround(arrival.reading.dValue));
                if (frame != port->second.end())
                    lags.push_back(static_cast<double>(arrival.tArrival) - frame->second);
            }
        }
        // Most soon after their last byte, on a machine that may be busy
        // with other work.
        ASSERT_FALSE(lags.empty());
        std::sort(lags.begin(), lags.end());
        // Nine tenths of the lags of all four ports together must keep the limit: of 60 sorted
        // lags the one at index 54 is compared, and the five behind it may be longer. The index
        // stays below the size for any list that is not empty.
        EXPECT_LE(lags[lags.size() * 9 / 10], c.dMaxLagMs);
    }
}
