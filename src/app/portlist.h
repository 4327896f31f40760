#ifndef TALLYVOLT_PORTLIST_H
#define TALLYVOLT_PORTLIST_H

#include <string>
#include <vector>

#include "protocol.h"

// The answer to --list: which ports there are, whether they open, and
// whether a meter sends on them.

struct PortState {
    enum Kind {
        ABSENT,   // no such port (listed only when named)
        REFUSED,  // there, but it cannot be had
        SILENT,   // it opens, and no frame came within the waiting time
        METER,    // a meter sends on it
    };
    std::string sName;    // "COM3", or the device path as typed
    std::string sDevice;  // what it leads to; empty where ports have none
    Kind kind = ABSENT;
    std::string sReason;  // why a REFUSED port cannot be had
    std::string sKind;    // the kind of a METER port's meter: "UT61E"
};

// The ports named by portWords, in that order, each once; without port
// words every port 1..254 that exists. The ports that open are probed all
// at once, so the whole look takes the 2-second waiting time once.
// The kinds are those looked for (see probePorts).
std::vector<PortState> surveyPorts(const std::vector<std::string>& portWords,
                                   const std::vector<MeterKind>& kinds);

// A table with a row per port, in code page 850; "Keine COM-Ports
// gefunden!" when there are none.
std::string portListText(const std::vector<PortState>& states);

// Surveys the ports and writes the table to standard output.
void writePortList(const std::vector<std::string>& portWords, const std::vector<MeterKind>& kinds);

#endif
