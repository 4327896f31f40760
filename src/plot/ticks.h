#ifndef TALLYVOLT_TICKS_H
#define TALLYVOLT_TICKS_H

#include <string>
#include <vector>

#include "plotlog.h"

struct Tick {
    double dAt;
    std::string sLabel;
};

// The range an axis shows, its ticks inside that range and its title.
struct Axis {
    double dLow;
    double dHigh;
    std::vector<Tick> ticks;
    std::string sTitle;
};

// Round ticks (1, 2 or 5 times a power of ten) over values from dMin to
// dMax, at most nMaxTicks of them; the range is widened to the outer ticks.
// Labels carry the unit and the log's decimal mark.
Axis valueAxis(double dMin, double dMax, const std::string& sUnit, char cDecimal, int nMaxTicks);

// Ticks over the run from dFirst to dLast, at whole seconds, minutes or
// hours as the run's length needs, at most nMaxTicks of them; the range is
// the run itself.
Axis timeAxis(double dFirst, double dLast, TimeKind kind, int nMaxTicks);

#endif
