#ifndef TALLYVOLT_RUNSUMMARY_H
#define TALLYVOLT_RUNSUMMARY_H

#include <string>
#include <vector>

#include "clocks.h"
#include "readingtally.h"

// What a run came to, meter by meter, for the end of the run.
struct MeterSummary {
    int iPort;
    std::string sKind;  // as #m shows it
    ReadingTally tally;
    // How long it sent nothing, counted over the pauses that were told
    // (5 seconds and more), from its last frame before each.
    Millis tSilent;
};

struct RunSummary {
    Millis tDuration = 0;
    std::vector<MeterSummary> meters;
};

// Two tables in code page 850, each line with its line end: the meters
// with their readings, silence and spoilt frames, and each meter's
// numbers per unit (when any came).
std::string summaryText(const RunSummary& summary);
// The same as one JSON object on one line, without a line end, all ASCII:
// {"summary":{"duration":65.123,"meters":[{"port":"COM3","kind":"DT-9062",
//  "readings":120,"silent":12.000,"spoilt":0,"units":[{"unit":"V",
//  "current":"DC","count":118,"min":1.234,"max":5.678,"mean":3.456}]}]}}
std::string summaryJson(const RunSummary& summary);

#endif
