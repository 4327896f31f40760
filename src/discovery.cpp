#include "discovery.h"

#include <memory>

#include "clocks.h"
#include "statusline.h"

namespace {

constexpr int FIRST_PORT = 1;
constexpr int LAST_PORT = 254;
constexpr time_t WAITING_TIME = 2;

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
    portlist.clear();
    for (int i = FIRST_PORT; i <= LAST_PORT; ++i) {
        if (testComPort(i))
            portlist.push_back(static_cast<unsigned>(i));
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

Dt9062* getDt9062Ptr(int i)
{
    // Counted from before the open: setting up the port is part of the wait.
    // On the steady clock, so that a clock set during a probe changes nothing.
    const time_t tTimeout = steadyClock() + WAITING_TIME;

    auto pComPort = std::make_unique<ComPort>();
    if (!openMeterPort(*pComPort, i))
        return nullptr;

    auto pDt9062 = std::make_unique<Dt9062>();
    pDt9062->connect(*pComPort);
    for (;;) {
        time(nullptr, true);  // the spinner turns once per attempt
        if (steadyClock() >= tTimeout)
            break;
        if (pDt9062->measure()) {
            // From here the port belongs to the meter's list until the end.
            pComPort.release();
            return pDt9062.release();
        }
    }
    pComPort->close();
    return nullptr;
}

void reconnectDt9062(Dt9062& meter)
{
    ComPort* pComPort = meter.comport();
    if (!pComPort || (pComPort->isOpen() && pComPort->getComError() != ComPort::READBYTE_FAILED))
        return;
    const int iPort = pComPort->getPort();
    pComPort->close();
    openMeterPort(*pComPort, iPort);
}

void searchDt9062(Dt9062List& dt9062list)
{
    dt9062list.clear();
    for (int i = FIRST_PORT; i <= LAST_PORT; ++i) {
        if (Dt9062* pDt9062 = getDt9062Ptr(i))
            dt9062list.push_back(pDt9062);
    }
}

void releaseDt9062(Dt9062List& dt9062list)
{
    for (Dt9062* pDt9062 : dt9062list) {
        if (ComPort* pComPort = pDt9062->comport()) {
            pComPort->close();
            delete pComPort;
        }
        delete pDt9062;
    }
    dt9062list.clear();
}
