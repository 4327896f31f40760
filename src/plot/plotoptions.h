#ifndef TALLYVOLT_PLOTOPTIONS_H
#define TALLYVOLT_PLOTOPTIONS_H

#include <string>

// tallyvolt-plot LOGFILE [-o FILE.svg] [--title TEXT], or --help, --version
struct PlotOptions {
    std::string sLogFile;
    std::string sSvgFile;  // the log's name with .svg unless given
    std::string sTitle;    // UTF-8; the log file's name unless given
    bool bHelp = false;
    bool bVersion = false;
};

// False for a command line that is no call of the program, with the reason
// in sError (code page 850).
bool readPlotOptions(int argc, char* argv[], PlotOptions& options, std::string& sError);

// What the program is called with (code page 850).
const char* plotUsage();

// The answer to --version: name and version.
std::string plotVersion();

// The log's name with .svg in place of its extension.
std::string svgNameFor(const std::string& sLogFile);

#endif
