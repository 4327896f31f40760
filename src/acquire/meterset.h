#ifndef TALLYVOLT_METERSET_H
#define TALLYVOLT_METERSET_H

#include <memory>
#include <vector>

#include "comport.h"
#include "meter.h"

// The meters of a run and the ports they read, owned for as long as the run
// lasts. The rest of the program reads list(), which only views them: no
// one else frees or closes a meter or a port.
class MeterSet {
public:
    MeterSet() = default;
    // Closes the ports, which puts back the line settings they were found with.
    ~MeterSet();
    MeterSet(const MeterSet&) = delete;
    MeterSet& operator=(const MeterSet&) = delete;

    // Takes a meter connected to pComPort; list() gets it at its end.
    Meter* add(std::unique_ptr<Meter> pMeter, std::unique_ptr<ComPort> pComPort);
    MeterList& list() { return meterList; }

private:
    // Ports before meters: a meter refers to its port, so it goes first.
    std::vector<std::unique_ptr<ComPort>> ports;
    std::vector<std::unique_ptr<Meter>> meters;
    MeterList meterList;
};

#endif
