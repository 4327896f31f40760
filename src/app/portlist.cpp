/*
 * Turns the port words, or the whole number range when there are none, into a list of ports to
 * look at, opens and probes them, and lays the result out as a table. A row starts as ABSENT, the
 * open makes it SILENT or REFUSED, and a find by the probe raises SILENT to METER. Ports that open
 * are held together until one probePorts call has covered them.
 */
#include "portlist.h"

#include <algorithm>
#include <iostream>
#include <memory>

#include "apperror.h"
#include "commandline.h"
#include "discovery.h"
#include "probe.h"
#include "options.h"

namespace {

constexpr int FIRST_PORT = 1;
constexpr int LAST_PORT = 254;

struct Candidate {
    int iPort;
    std::string sName;
};

std::vector<Candidate> candidates(const std::vector<std::string>& portWords)
{
    std::vector<Candidate> result;
    if (portWords.empty()) {
        for (int i = FIRST_PORT; i <= LAST_PORT; ++i)
            result.push_back({i, "COM" + std::to_string(i)});
        return result;
    }
    for (const std::string& sWord : portWords) {
        // Repeats are found by number, so "COM3" and "com3" give one entry under the first
        // spelling. Words with number 0 identify no port and are kept.
        const int iPort = portNumber(sWord);
        // A port named twice would find itself held by its first look.
        const bool bSeen = iPort > 0 && std::any_of(result.begin(), result.end(),
                                                    [&](const Candidate& c) { return c.iPort == iPort; });
        if (!bSeen)
            result.push_back({iPort, sWord});
    }
    return result;
}

}  // namespace

std::vector<PortState> surveyPorts(const std::vector<std::string>& portWords,
                                   const std::vector<MeterKind>& kinds)
{
    const bool bNamed = !portWords.empty();
    std::vector<PortState> states;
    // Every port that opens stays open until all are probed.
    std::vector<std::unique_ptr<ComPort>> opened;
    // openedAt[i] is the row in states of opened[i], taken before that row is pushed. With COM1
    // refused and COM3 open, opened[0] belongs to states[1].
    std::vector<std::size_t> openedAt;
    for (const Candidate& candidate : candidates(portWords)) {
        PortState state;
        state.sName = candidate.sName;
        auto pComPort = std::make_unique<ComPort>();
        if (pComPort->open(candidate.iPort)) {
            state.kind = PortState::SILENT;
            opened.push_back(std::move(pComPort));
            openedAt.push_back(states.size());
        } else if (pComPort->getComError() == ComPort::OPEN_FAILED) {
            state.kind = PortState::REFUSED;
            state.sReason = openRefusalText(*pComPort);
        } else if (!bNamed) {
            // A full scan drops numbers without a port; a named port keeps its ABSENT row.
            continue;
        }
        if (state.kind != PortState::ABSENT)
            state.sDevice = portDevice(candidate.iPort);
        states.push_back(state);
    }
    // Borrowed pointers in the order of opened, which keeps ownership; finds is read by the same
    // index.
    std::vector<ComPort*> probed;
    for (const auto& pComPort : opened)
        probed.push_back(pComPort.get());
    const std::vector<ProbeFind> finds = probePorts(probed, kinds, [] {});
    for (std::size_t i = 0; i < opened.size(); ++i) {
        if (finds[i].bFound) {
            states[openedAt[i]].kind = PortState::METER;
            states[openedAt[i]].sKind = finds[i].kind.shown();
        }
        opened[i]->close();
    }
    return states;
}

std::string portListText(const std::vector<PortState>& states)
{
    if (states.empty())
        return std::string(sError[ERR_NO_PORTS]) + "\n";
    // CP850: \x84 is a-umlaut.
    std::size_t nName = 4;
    // Stays 0 when no row has a device, and the column is then left out.
    std::size_t nDevice = 0;
    for (const PortState& state : states) {
        nName = std::max(nName, state.sName.size());
        nDevice = std::max(nDevice, state.sDevice.size());
    }
    if (nDevice > 0)
        nDevice = std::max<std::size_t>(nDevice, 5);
    // The widths must cover the longest cell, or the unsigned subtraction wraps. At width 5,
    // "COM3" gets three blanks.
    auto row = [&](const std::string& sName, const std::string& sDevice, const std::string& sState) {
        std::string sRow = sName + std::string(nName - sName.size() + 2, ' ');
        if (nDevice > 0)
            sRow += sDevice + std::string(nDevice - sDevice.size() + 2, ' ');
        return sRow + sState + "\n";
    };
    std::string sText = row("Port", "Ger\x84t", "Zustand");
    for (const PortState& state : states) {
        std::string sState;
        switch (state.kind) {
        case PortState::ABSENT: sState = "existiert nicht."; break;
        case PortState::REFUSED: sState = state.sReason; break;
        case PortState::SILENT: sState = "frei, keine Messdaten"; break;
        case PortState::METER: sState = "frei, " + state.sKind + " sendet"; break;
        }
        sText += row(state.sName, state.sDevice, sState);
    }
    return sText;
}

// Nothing appears until the survey is over.
void writePortList(const std::vector<std::string>& portWords, const std::vector<MeterKind>& kinds)
{
    std::cout << portListText(surveyPorts(portWords, kinds)) << std::flush;
}
