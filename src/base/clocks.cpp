/*
 * Reads the two std::chrono clocks as millisecond counts.
 */
#include "clocks.h"

#include <chrono>

Millis systemClock()
{
    using namespace std::chrono;
    // The cast cuts off fractions: 1.9 ms counts as 1.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

Millis steadyClock()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
