#ifndef TALLYVOLT_JSONLOG_H
#define TALLYVOLT_JSONLOG_H

#include <string>
#include <string_view>

#include "plotlog.h"

// Whether a log is one of JSON lines: its first line that is not blank
// begins with '{'.
bool isJsonLog(std::string_view text);

// Reads a log of JSON lines as tallyvolt --json writes them, one object a
// line: "elapsed" is the x of the line, and each meter of "meters" a
// column named by its "port", with its "value" in its "unit". A value of
// null is a gap (a meter that is "stale" or shows a "display" of letters),
// or with "overload" an overload on its side. A line that is no such
// object is skipped and counted; the summary object a run ends its error
// stream with is passed over.
//
// sName names the log in error texts. A log with nothing to draw raises
// AppTextError, as readLog does.
PlotLog readJsonLog(std::string_view text, const std::string& sName);

#endif
