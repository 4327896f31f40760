#ifndef TALLYVOLT_LOGREADER_H
#define TALLYVOLT_LOGREADER_H

#include <string>
#include <string_view>

#include "plotlog.h"

// Reads a log as tallyvolt's templates make it: header lines (among them
// "Start am ... Uhr" and a row that names the columns), then data lines of
// fields separated by tabs, semicolons or commas. The time column is found
// by its values (h:mm:ss, h:mm) or by its name (Zeit, for hhmmss and
// hhmm); every other column that holds numbers becomes a series, named and
// with its unit from the header ("COM3 [V]", "COM3 (V)").
//
// A log of JSON lines (--json) is read as readJsonLog says.
//
// sName names the log in error texts. A log with nothing to draw raises
// AppTextError; a data line that does not fit is skipped and counted.
PlotLog readLog(std::string_view text, const std::string& sName);

// The bytes of a log file; AppTextError when it cannot be read.
std::string readLogFile(const std::string& sPath);

#endif
