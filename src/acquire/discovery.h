#ifndef TALLYVOLT_DISCOVERY_H
#define TALLYVOLT_DISCOVERY_H

#include <list>
#include <string>
#include <vector>

#include "comport.h"
#include "meterset.h"
#include "protocol.h"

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
// Meters on the ports, probed all at the same time for the kinds (see
// probePorts), each found one handed with its open port to found, in the
// ports' order; a port without a meter is closed again. bSpinner: the
// spinner turns while the probe waits (the caller knows whether the status
// line is drawn).
void findMetersOn(const std::vector<int>& ports, const std::vector<MeterKind>& kinds,
                  MeterSet& found, bool bSpinner = true);
// Opens port i and sets it to the line; a line the port refuses is kept
// all the same (see probePorts). False when the port cannot be had.
bool openMeterPort(ComPort& com, int i, const SerialLine& line);
// After a meter's line has hung up (an adapter pulled) or its port could
// not be had again: closes the port and opens it anew with the line, so
// that the meter is used again once its adapter is back under the same
// name. Does nothing while the line is up.
void reopenMeterPort(ComPort& com, const SerialLine& line);

#endif
