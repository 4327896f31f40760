#ifndef TALLYVOLT_LINETEMPLATE_H
#define TALLYVOLT_LINETEMPLATE_H

#include <ctime>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "clocks.h"
#include "meter.h"

class FormattedNumber;
class FormattedTime;
class FormattedDate;

// The moment a line stands for: #t and #d show it on the wall clock, #e on
// the steady clock (counted from each meter's start).
struct LineTimes {
    Millis wall;
    Millis steady;
};

// Where a text that is written as soon as it is made (the header, the log
// file's name) takes its moment from; tests pass one fixed clock for both.
struct TemplateClocks {
    TemplateClocks() = default;
    TemplateClocks(ClockFn both) : wall(both), steady(both) {}
    TemplateClocks(ClockFn wallClock, ClockFn steadyClock) : wall(wallClock), steady(steadyClock) {}
    LineTimes now() const { return {wall(), steady()}; }

    ClockFn wall = systemClock;
    ClockFn steady = steadyClock;
};

// A template rendered over the meters as they are: rendering changes
// nothing, so a line can be made, tried or thrown away freely.
struct RenderedLine {
    std::string sText;
    // False when a '}' outside a block ended the template early.
    bool bReachedEnd = true;
    // How many running numbers (#n) the text took from each meter.
    std::vector<std::pair<Meter*, int>> numbersTaken;

    // Moves the meters' running numbers on past the ones the text shows:
    // once the line has been written.
    void commit() const;
};

// Renders a line template over the meters [first, end). A tag outside a
// block refers to *first. Throws AppTextError("illegal tag " + rest) for a
// tag it does not know. An unclosed block takes the rest of the template
// as its body, and the text then ends behind the first meter's part.
RenderedLine renderLine(const char* pFormat, MeterIter first, MeterIter end,
                        const LineTimes& times);
// Renders at the clocks' present moment and commits the running numbers.
std::string expandLine(const char* pFormat, MeterIter first, MeterIter end,
                       const TemplateClocks& clocks = TemplateClocks());

// Read the format in parentheses behind a tag; *ppFormat stands just behind
// the tag letter and is moved over what was consumed.
void parseNumberFormat(const char** ppFormat, FormattedNumber& fn);
void parseTimeFormat(const char** ppFormat, FormattedTime& ts);
void parseDateFormat(const char** ppFormat, FormattedDate& ds);

#endif
