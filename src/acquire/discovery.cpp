#include "discovery.h"

#include <algorithm>
#include <map>
#include <memory>

#include "clocks.h"
#include "keyboard.h"
#include "statusline.h"

namespace {

constexpr int FIRST_PORT = 1;
constexpr int LAST_PORT = 254;
constexpr Millis WAITING_TIME_MS = 2000;

}  // namespace

bool testComPort(int i)
{
    std::string sReason;
    return testComPort(i, sReason);
}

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
        std::string sReason;
        if (testComPort(i, sReason))
            portlist.push_back(static_cast<unsigned>(i));
        else if (!sReason.empty())
            refused.push_back({i, sReason});
    }
}

namespace {

bool openMeterPort(ComPort& com, int i)
{
    if (!com.open(i))
        return false;
    // A port that refuses the settings simply delivers no frame.
    com.init(2400, 8, 0, 0);
    return true;
}

}  // namespace

std::string refusedPortsText(const std::vector<RefusedPort>& refused)
{
    // Reasons in the order of their first port. A user outside the group
    // dialout is refused every ttyS port: one line, not 32.
    std::vector<std::string> reasons;
    std::map<std::string, std::vector<int>> portsOf;
    for (const RefusedPort& port : refused) {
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

Dt9062* getDt9062Ptr(int i, Dt9062Set& found, bool bSpinner)
{
    // Counted from before the open: setting up the port is part of the wait.
    // On the steady clock, so that a clock set during a probe changes nothing.
    const Millis tTimeout = steadyClock() + WAITING_TIME_MS;

    auto pComPort = std::make_unique<ComPort>();
    if (!openMeterPort(*pComPort, i))
        return nullptr;

    auto pDt9062 = std::make_unique<Dt9062>();
    pDt9062->connect(*pComPort);
    for (;;) {
        time(nullptr, bSpinner && statusLineDrawn());  // the spinner turns once per attempt
        // Ctrl+C must not wait for the rest of the probe: an attempt on a
        // silent line takes one read time-out.
        if (steadyClock() >= tTimeout || stopSignal() != 0)
            break;
        if (pDt9062->measure())
            return found.add(std::move(pDt9062), std::move(pComPort));
    }
    pComPort->close();
    return nullptr;
}

void reconnectDt9062(Dt9062& meter)
{
    if (ComPort* pComPort = meter.comport())
        reopenMeterPort(*pComPort);
}

void reopenMeterPort(ComPort& com)
{
    if (com.isOpen() && com.getComError() != ComPort::READBYTE_FAILED)
        return;
    const int iPort = com.getPort();
    com.close();
    openMeterPort(com, iPort);
}

void searchDt9062(Dt9062Set& found, bool bSpinner)
{
    for (int i = FIRST_PORT; i <= LAST_PORT && stopSignal() == 0; ++i)
        getDt9062Ptr(i, found, bSpinner);
}
