/*
 * Tries out serial ports and turns those with a meter into entries of a MeterSet. The searches
 * open and close one port after the other and gather reasons for refusals, which
 * refusedPortsText() groups for the user. findMetersOn() instead keeps its ports open through one
 * common probe, so that a found meter goes on with the port it was found on.
 */
#include "discovery.h"

#include <algorithm>
#include <map>
#include <memory>

#include "clocks.h"
#include "keyboard.h"
#include "probe.h"
#include "statusline.h"

namespace {

constexpr int FIRST_PORT = 1;
constexpr int LAST_PORT = 254;

}  // namespace

bool testComPort(int i)
{
    std::string sReason;
    return testComPort(i, sReason);
}

// sReason is written only for OPEN_FAILED and not cleared otherwise, so a caller has to pass in an
// empty string to tell the cases apart.
bool testComPort(int i, std::string& sReason)
{
    ComPort com;
    const bool ret = com.open(i);
    if (ret)
        com.close();
    else if (com.getComError() == ComPort::OPEN_FAILED)
        sReason = openRefusalText(com);
    return ret;
}

std::string openRefusalText(const ComPort& com)
{
    // CP850: \x99 is O-umlaut.
    switch (com.getOpenRefusal()) {
    case ComPort::REFUSED_IN_USE:
        return "Der Port wird von einem anderen Programm benutzt.";
    case ComPort::REFUSED_ACCESS:
        return "Zugriff verweigert; unter Linux fehlt meist die Mitgliedschaft in der Gruppe "
               "dialout (sudo usermod -aG dialout $USER, danach neu anmelden).";
    default:
        // Two literals, since a hex escape takes in every hex digit after it and would swallow the
        // two f.
        return "\x99" "ffnen fehlgeschlagen: " + com.getSystemErrorText() + ".";
    }
}

void searchComPorts(std::list<unsigned>& portlist)
{
    std::vector<RefusedPort> refused;
    searchComPorts(portlist, refused);
}

void searchComPorts(std::list<unsigned>& portlist, std::vector<RefusedPort>& refused)
{
    portlist.clear();
    refused.clear();
    for (int i = FIRST_PORT; i <= LAST_PORT && stopSignal() == 0; ++i) {
        // New for each port: a reason left from the one before would list a missing port as
        // refused.
        std::string sReason;
        if (testComPort(i, sReason))
            portlist.push_back(static_cast<unsigned>(i));
        else if (!sReason.empty())
            refused.push_back({i, sReason});
    }
}

std::string refusedPortsText(const std::vector<RefusedPort>& refused)
{
    // Reasons in the order of their first port. A user outside the group
    // dialout is refused every ttyS port: one line, not 32.
    std::vector<std::string> reasons;
    std::map<std::string, std::vector<int>> portsOf;
    for (const RefusedPort& port : refused) {
        // The map sorts by text, so the order of first appearance is kept in reasons; a list still
        // empty marks a reason's first port.
        std::vector<int>& ports = portsOf[port.sReason];
        if (ports.empty())
            reasons.push_back(port.sReason);
        ports.push_back(port.iPort);
    }
    std::string sText;
    for (const std::string& sReason : reasons) {
        std::vector<int> ports = portsOf[sReason];
        std::sort(ports.begin(), ports.end());
        std::string sPorts;
        for (std::size_t i = 0; i < ports.size();) {
            // iEnd goes one past the run of consecutive numbers from i: 1, 2, 3, 5, 6 gives "COM1
            // bis COM3, COM5, COM6", a run of two being written port by port.
            std::size_t iEnd = i + 1;
            while (iEnd < ports.size() && ports[iEnd] == ports[iEnd - 1] + 1)
                ++iEnd;
            if (!sPorts.empty())
                sPorts += ", ";
            sPorts += "COM" + std::to_string(ports[i]);
            if (iEnd - i >= 3) {
                sPorts += " bis COM" + std::to_string(ports[iEnd - 1]);
                i = iEnd;
            } else {
                ++i;
            }
        }
        sText += sPorts + ": " + sReason + "\n";
    }
    return sText;
}

bool openMeterPort(ComPort& com, int i, const SerialLine& line)
{
    if (!com.open(i))
        return false;
    com.init(line);
    return true;
}

void reopenMeterPort(ComPort& com, const SerialLine& line)
{
    if (com.isOpen() && com.getComError() != ComPort::READBYTE_FAILED)
        return;
    const int iPort = com.getPort();
    com.close();
    // A failure is not reported; the port is then not open, so the next call tries again.
    openMeterPort(com, iPort, line);
}

void findMetersOn(const std::vector<int>& ports, const std::vector<MeterKind>& kinds,
                  MeterSet& found, bool bSpinner)
{
    std::vector<std::unique_ptr<ComPort>> opened;
    for (int iPort : ports) {
        auto pComPort = std::make_unique<ComPort>();
        if (pComPort->open(iPort))
            opened.push_back(std::move(pComPort));
    }
    std::vector<ComPort*> probed;
    for (const auto& pComPort : opened)
        probed.push_back(pComPort.get());
    const std::vector<ProbeFind> finds = probePorts(probed, kinds, [bSpinner] {
        if (bSpinner)
            turnSpinner();
    });
    // opened, probed and finds share one index, which is not that of ports: a port that did not
    // open is in none of them.
    for (std::size_t i = 0; i < opened.size(); ++i) {
        if (!finds[i].bFound) {
            opened[i]->close();
            continue;
        }
        auto pMeter = std::make_unique<Meter>(finds[i].kind);
        pMeter->connect(*opened[i]);
        pMeter->setReading(finds[i].reading);
        // Moving the pointer leaves the ComPort where it is, so the meter's connection to it still
        // holds.
        found.add(std::move(pMeter), std::move(opened[i]));
    }
}
