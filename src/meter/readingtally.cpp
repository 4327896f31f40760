/*
 * Folds each reading into running totals, in an entry found by unit and current or added on first
 * sight.
 */
#include "readingtally.h"

#include <algorithm>
#include <cmath>

void ReadingTally::add(const Reading& reading, long nSpoiltNow)
{
    ++nReadings;
    // nSpoiltNow is itself a running total, so it isn't added: 3, then 5, gives 5.
    nSpoilt = std::max(nSpoilt, nSpoiltNow);
    if (reading.shown != Reading::NUMBER || !std::isfinite(reading.dValue))
        return;
    // A handful of units at most: a search costs less than a map would.
    auto it = std::find_if(perUnit.begin(), perUnit.end(), [&reading](const UnitStats& stats) {
        return stats.sUnit == reading.sUnit && stats.sCurrent == reading.sCurrent;
    });
    if (it == perUnit.end()) {
        UnitStats stats;
        stats.sUnit = reading.sUnit;
        stats.sCurrent = reading.sCurrent;
        // Starting from 0 would give 5 and 7 a minimum of 0.
        stats.dMin = stats.dMax = reading.dValue;
        perUnit.push_back(stats);
        it = perUnit.end() - 1;
    }
    ++it->nCount;
    it->dMin = std::min(it->dMin, reading.dValue);
    it->dMax = std::max(it->dMax, reading.dValue);
    it->dSum += reading.dValue;
}
