/*
 * Keeps each meter and its port in owning vectors, lists the meter's plain pointer, and closes the
 * ports at the end.
 */
#include "dt9062set.h"

Dt9062Set::~Dt9062Set()
{
    for (const std::unique_ptr<ComPort>& pComPort : ports)
        pComPort->close();
}

Dt9062* Dt9062Set::add(std::unique_ptr<Dt9062> pDt9062, std::unique_ptr<ComPort> pComPort)
{
    ports.push_back(std::move(pComPort));
    meters.push_back(std::move(pDt9062));
    dt9062list.push_back(meters.back().get());
    return meters.back().get();
}
