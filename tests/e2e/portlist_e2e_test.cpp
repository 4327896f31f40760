// --list as a user meets it: a folder with a meter, a silent port and a
// port that another program holds.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

#include "comport.h"
#include "e2efixture.h"

namespace {

using PortListE2e = E2eTest;

// The list and nothing else (no banner, no search), status 0; all ports in
// one waiting time. The device column is as wide as its longest path.
TEST_F(PortListE2e, ListsEachPortWithDeviceAndStateThenEnds)
{
    startMeters({"--meter", "3=1.234,V,DC"});
    PtyPair silent;
    PtyPair held;
    ports.link(4, silent.slavePath());
    ports.link(9, held.slavePath());
    ports.plainFile(6);
    ComPort holder;  // another program, as far as the list can tell
    ASSERT_TRUE(holder.open(9));

    const std::string sMeter = ports.deviceOf(3);
    const std::string sSilent = silent.slavePath();
    const std::string sHeld = held.slavePath();
    const size_t nDevice = std::max({sMeter.size(), sSilent.size(), sHeld.size()});
    auto row = [&](const std::string& sPort, const std::string& sDevice, const std::string& sState) {
        return sPort + "  " + sDevice + std::string(nDevice - sDevice.size() + 2, ' ') + sState +
               "\n";
    };

    const double msStart = monotonicMs();
    auto console = run({"--list"});
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));
    EXPECT_LT(monotonicMs() - msStart, 5000.0);
    holder.close();
    EXPECT_EQ(console->output(),
              row("Port", "Ger\x84t", "Zustand") + row("COM3", sMeter, "frei, DT-9062 sendet") +
                  row("COM4", sSilent, "frei, keine Messdaten") +
                  row("COM9", sHeld, "Der Port wird von einem anderen Programm benutzt."));
    EXPECT_EQ(work.fileCount(), 1u) << "only the help file";
}

// With port words only those, in the order typed, and one that is not
// there says so; options beside them change nothing.
TEST_F(PortListE2e, NamedPortsOnlyAndAMissingOne)
{
    startMeters({"--meter", "3=1.234,V,DC"});
    const std::string sMeter = ports.deviceOf(3);
    // COM4294967299 is no port, not COM3 modulo 2^32.
    const std::string sBeyond = "COM4294967299";
    auto console = run({"COM8", sBeyond, "-c", "--list", sMeter}, "C.UTF-8");
    EXPECT_TRUE(exitedWith(console->waitExit(EXIT_MS), 0));
    // The device path names the port and its column; "Gerät" is one
    // column of five, though on a UTF-8 terminal it takes six bytes.
    auto pad = [&](const std::string& s, size_t nWidth) {
        return s + std::string(nWidth - s.size() + 2, ' ');
    };
    const size_t nPort = std::max(sMeter.size(), sBeyond.size());
    const size_t n = sMeter.size();
    EXPECT_EQ(console->output(), pad("Port", nPort) + "Ger\xC3\xA4t" + std::string(n - 5 + 2, ' ') +
                                     "Zustand\n" + pad("COM8", nPort) + pad("", n) +
                                     "existiert nicht.\n" + pad(sBeyond, nPort) + pad("", n) +
                                     "existiert nicht.\n" + pad(sMeter, nPort) + pad(sMeter, n) +
                                     "frei, DT-9062 sendet\n");
}

}  // namespace
