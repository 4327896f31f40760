#ifndef TALLYVOLT_DISCOVERY_H
#define TALLYVOLT_DISCOVERY_H

#include <list>
#include <string>
#include <vector>

#include "comport.h"
#include "dt9062.h"
#include "dt9062set.h"

// True when port i can be opened now; it is closed again.
bool testComPort(int i);
// The same; when the port is there but cannot be had, sReason gets one
// line that says why (in use, access denied, the system's words), and
// stays empty for a port that does not exist.
bool testComPort(int i, std::string& sReason);
// That line for a port whose open failed.
std::string openRefusalText(const ComPort& com);
// The searches and the probe give up as soon as a stop signal (Ctrl+C) has
// come: what they found so far stands, the caller asks stopSignal().

// Every port 1..254 that can be opened, ascending.
void searchComPorts(std::list<unsigned>& portlist);
// A port that is there but could not be had, and the line that says why.
struct RefusedPort {
    int iPort;
    std::string sReason;
};
// The same; refused gets the ports that are there but could not be opened,
// ascending.
void searchComPorts(std::list<unsigned>& portlist, std::vector<RefusedPort>& refused);
// One line for each reason, each with its line end: the ports it kept
// out, ascending, a run of three or more as "COM1 bis COM32", then ": "
// and the reason. Empty when no port was refused.
std::string refusedPortsText(const std::vector<RefusedPort>& refused);
// A new meter on port i that has captured one frame within the 2-second
// waiting time, handed with its open port to found, which lists it at its
// end; or null, with nothing of the attempt left open. bSpinner: the
// spinner turns while it waits.
Dt9062* getDt9062Ptr(int i, Dt9062Set& found, bool bSpinner = true);
// After the meter's line has hung up (an adapter pulled) or its port could
// not be had again: closes the port and opens it anew with the meter's line
// settings, so that the meter is used again once its adapter is back under
// the same name. Does nothing while the line is up.
void reconnectDt9062(Dt9062& meter);
// The same for a port by itself.
void reopenMeterPort(ComPort& com);
// A meter for every port 1..254 on which one was found, ascending, added
// to found.
void searchDt9062(Dt9062Set& found, bool bSpinner = true);

#endif
