#ifndef TALLYVOLT_STARTUP_H
#define TALLYVOLT_STARTUP_H

#include <ostream>
#include <string>
#include <vector>

#include "meter.h"
#include "meterset.h"
#include "protocol.h"
#include "logfile.h"
#include "runsettings.h"
#include "runsummary.h"

// The stages of a run before and after the measurement loop, in the order
// the entry calls them. Errors leave as AppCodeError or AppTextError.

// Where the program talks about the run (banner, search): standard output,
// as it always has, unless that is for JSON lines alone, as scripts and
// JSON readers need it; then the error stream.
std::ostream& talkStream(bool bJson);
void writeBanner(std::ostream& out);
// What the search text names: "DT-9062" whenever that kind is sought
// (which it is by default), else the kinds --kind names.
std::string kindsSought(const std::vector<MeterKind>& kinds);
// The meters a search found, a line for each kind: "UT61E gefunden an
// COM5, " with its line end.
std::string foundText(const MeterList& meters);
// The answer to --version: name, version and the system built for.
void writeVersion();
// The meters of the ports named on the command line, in the order typed;
// without port words, those of a search over all ports. With --quiet
// without the search text, the spinner and the list of meters found.
void findMeters(RunSettings& settings, const std::vector<std::string>& portWords,
                MeterSet& meters);
// Expands the header and data-line templates once, into nothing, so that a
// template error ends the run before the log file is emptied. Nothing
// with --json, which uses neither.
void checkTemplates(const RunSettings& settings, MeterList& meterList);
// Opens the log file when one is asked for.
void openLogfile(RunSettings& settings, MeterList& meterList, LogFile& logfile);
// Says on the error stream that the run begins; nothing with --quiet.
void announceRun(const RunSettings& settings);
// Nothing with --json, whose lines need none.
void writeHeader(const RunSettings& settings, MeterList& meterList, LogFile& logfile);
// On its own line on the error stream.
void reportError(const char* pText);
// Closes the log file and ends the single console line.
void endRun(RunSettings& settings, LogFile& logfile);
// What the run came to, on the error stream: a table, with --json one
// JSON object on a line; nothing with --quiet.
void writeSummary(const RunSettings& settings, const RunSummary& summary);

#endif
