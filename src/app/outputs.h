#ifndef TALLYVOLT_OUTPUTS_H
#define TALLYVOLT_OUTPUTS_H

#include "linewriter.h"
#include "logfile.h"
#include "runsettings.h"

// The run's outputs, in the order each line goes to them: the log file
// when one is open, then the console, then the broker with --mqtt. A new kind of output is one file
// and one entry here. pConsole: null for the list that writes the header
// before the console's thread runs.
LineOutputs runOutputs(const RunSettings& settings, LogFile& logfile, ConsoleWriter* pConsole);

#endif
