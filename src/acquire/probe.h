#ifndef TALLYVOLT_PROBE_H
#define TALLYVOLT_PROBE_H

#include <functional>
#include <vector>

#include "comport.h"
#include "protocol.h"
#include "reading.h"

// What a probe found on one port: the kind of meter whose whole frame came
// first, and that frame's reading.
struct ProbeFind {
    bool bFound = false;
    MeterKind kind{nullptr, nullptr};
    Reading reading;
};

// How long a port is listened to for a meter, in all: each line the kinds
// need gets its share, so that a meter sending two frames a second is found
// on each.
constexpr int PROBE_TIME_MS = 2000;

// Listens on the open ports, all at the same time, for a whole frame of
// any of the kinds: at each line the kinds need, in the table's order,
// setting every port not yet found to it. The ports are read as a run
// reads them (PortReaders), so a probe and a run find frames alike. tick
// is called about ten times a second while the probe waits (the spinner);
// a stop signal ends the probe early. One find per port, in their order.
std::vector<ProbeFind> probePorts(const std::vector<ComPort*>& ports,
                                  const std::vector<MeterKind>& kinds,
                                  const std::function<void()>& tick);

#endif
