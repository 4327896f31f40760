#ifndef TALLYVOLT_TEST_METERPORTS_H
#define TALLYVOLT_TEST_METERPORTS_H

#include <memory>
#include <vector>

#include "ptypair.h"

// Test ports with a meter behind each: pseudo-terminals linked into a port
// folder (TALLYVOLT_PORTS points at it while this lives), each holding two
// frames of one display in volts DC, sent before the code under test opens
// the port.
class MeterPorts {
public:
    PtyPair& add(int port, const char* pDigits = "1.5");

private:
    PortDir dir;
    std::vector<std::unique_ptr<PtyPair>> ptys;
};

#endif
