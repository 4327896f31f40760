#ifndef METERLOAD_REPORT_H
#define METERLOAD_REPORT_H

#include "analysis.h"
#include "observation.h"
#include "settings.h"

// Prints the figures and the checks that failed on standard output; true
// when every check held.
bool report(const Settings& s, const Observation& seen, const Analysis& a, const char* sFloorName);

#endif
