/*
 * Owns each meter together with the port it reads, hands out plain pointers to the meters, and
 * closes the ports when destroyed.
 */
#include "meterset.h"

MeterSet::~MeterSet()
{
    for (const std::unique_ptr<ComPort>& pComPort : ports)
        pComPort->close();
}

Meter* MeterSet::add(std::unique_ptr<Meter> pMeter, std::unique_ptr<ComPort> pComPort)
{
    ports.push_back(std::move(pComPort));
    meters.push_back(std::move(pMeter));
    meterList.push_back(meters.back().get());
    return meters.back().get();
}
