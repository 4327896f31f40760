/*
 * Reads the wall clock and the steady clock in whole seconds.
 */
#include "clocks.h"

#include <chrono>

time_t systemClock()
{
    return std::time(nullptr);
}

time_t steadyClock()
{
    using namespace std::chrono;
    // The cast drops the fraction: 1.9 s becomes 1.
    return static_cast<time_t>(duration_cast<seconds>(steady_clock::now().time_since_epoch()).count());
}
