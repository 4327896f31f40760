#ifndef TALLYVOLT_DT9062SET_H
#define TALLYVOLT_DT9062SET_H

#include <memory>
#include <vector>

#include "comport.h"
#include "dt9062.h"

// The meters of a run and the ports they read, owned for as long as the run
// lasts. The rest of the program reads list(), which only views them: no
// one else frees or closes a meter or a port.
class Dt9062Set {
public:
    Dt9062Set() = default;
    // Closes the ports, which puts back the line settings they were found with.
    ~Dt9062Set();
    Dt9062Set(const Dt9062Set&) = delete;
    Dt9062Set& operator=(const Dt9062Set&) = delete;

    // Takes a meter connected to pComPort; list() gets it at its end.
    Dt9062* add(std::unique_ptr<Dt9062> pDt9062, std::unique_ptr<ComPort> pComPort);
    Dt9062List& list() { return dt9062list; }

private:
    // Ports before meters: a meter refers to its port, so it goes first.
    std::vector<std::unique_ptr<ComPort>> ports;
    std::vector<std::unique_ptr<Dt9062>> meters;
    Dt9062List dt9062list;
};

#endif
