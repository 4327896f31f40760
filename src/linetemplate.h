#ifndef TALLYVOLT_LINETEMPLATE_H
#define TALLYVOLT_LINETEMPLATE_H

#include <ctime>
#include <ostream>

#include "dt9062.h"

class FormattedNumber;
class FormattedTime;
class FormattedDate;

// Where #t, #d and #e read the clock; tests pass a fixed one.
using ClockFn = time_t (*)();
time_t systemClock();

// Expands a line template over the meters [first, end) into ss and ends the
// text with one NUL. A tag outside a block refers to *first. Throws
// AppTextError("illegal tag " + rest) for a tag it does not know. Returns
// true when the expansion reached the template's end.
bool parseLine(std::ostream& ss, const char* pFormat, Dt9062Iter first, Dt9062Iter end,
               ClockFn now = systemClock);

// Read the format in parentheses behind a tag; *ppFormat stands just behind
// the tag letter and is moved over what was consumed.
void parseNumberFormat(const char** ppFormat, FormattedNumber& fn);
void parseTimeFormat(const char** ppFormat, FormattedTime& ts);
void parseDateFormat(const char** ppFormat, FormattedDate& ds);

#endif
