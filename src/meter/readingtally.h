#ifndef TALLYVOLT_READINGTALLY_H
#define TALLYVOLT_READINGTALLY_H

#include <string>
#include <vector>

#include "reading.h"

// What one meter's readings came to over a run: how many came, how many
// frames were spoilt on the way, and for each unit with its kind of current
// ("mV" and "V", "V DC" and "V AC" apart, as the log's columns show them)
// the smallest, the largest and the mean of the numbers. A reading without
// a number (an overload, a display of letters) is counted, nothing more.
class ReadingTally {
public:
    struct UnitStats {
        std::string sUnit;     // code page 850, as the reading has it
        std::string sCurrent;  // "DC", "AC" or empty
        long nCount = 0;
        double dMin = 0.0;
        double dMax = 0.0;
        double dSum = 0.0;
        double mean() const { return dSum / static_cast<double>(nCount); }
    };

    // nSpoilt: the frames spoilt on the port so far, as the reader counts
    // them.
    void add(const Reading& reading, long nSpoilt);

    long readings() const { return nReadings; }
    long spoilt() const { return nSpoilt; }
    // In the order the units first came.
    const std::vector<UnitStats>& units() const { return perUnit; }

private:
    long nReadings = 0;
    long nSpoilt = 0;
    std::vector<UnitStats> perUnit;
};

#endif
