#ifndef TALLYVOLT_LINETEMPLATE_H
#define TALLYVOLT_LINETEMPLATE_H

#include <ctime>
#include <ostream>
#include <string>

#include "clocks.h"
#include "dt9062.h"

class FormattedNumber;
class FormattedTime;
class FormattedDate;

// Where #t and #d read the time of day and #e the time since a meter's
// start (on the clock that set it); tests pass one fixed clock for both.
struct TemplateClocks {
    TemplateClocks() = default;
    TemplateClocks(ClockFn both) : wall(both), steady(both) {}
    TemplateClocks(ClockFn wallClock, ClockFn steadyClock) : wall(wallClock), steady(steadyClock) {}

    ClockFn wall = systemClock;
    ClockFn steady = steadyClock;
};

// Expands a line template over the meters [first, end) into ss and ends the
// text with one NUL. A tag outside a block refers to *first. Throws
// AppTextError("illegal tag " + rest) for a tag it does not know. Returns
// true when the expansion reached the template's end.
bool parseLine(std::ostream& ss, const char* pFormat, Dt9062Iter first, Dt9062Iter end,
               const TemplateClocks& clocks = TemplateClocks());
// The text of that expansion: what parseLine writes up to its first NUL.
// Throws as parseLine does.
std::string expandLine(const char* pFormat, Dt9062Iter first, Dt9062Iter end,
                       const TemplateClocks& clocks = TemplateClocks());

// Read the format in parentheses behind a tag; *ppFormat stands just behind
// the tag letter and is moved over what was consumed.
void parseNumberFormat(const char** ppFormat, FormattedNumber& fn);
void parseTimeFormat(const char** ppFormat, FormattedTime& ts);
void parseDateFormat(const char** ppFormat, FormattedDate& ds);

#endif
