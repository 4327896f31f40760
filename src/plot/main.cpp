// tallyvolt-plot: draws a tallyvolt log as a chart in an SVG file.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "apperror.h"
#include "consoletext.h"
#include "logreader.h"
#include "plotoptions.h"
#include "svgchart.h"

// Texts are bytes of code page 850: \x81 is u-umlaut, \x84 a-umlaut.

namespace {

void reportWarnings(const PlotLog& log)
{
    // These are printed even when no line was skipped, so they come before the early return.
    for (const std::string& sWarning : log.unitWarnings)
        std::cerr << "Warnung: " << sWarning << std::endl;
    if (log.nSkipped == 0)
        return;
    // The literal is split after \x81 because a hex escape takes in all hex digits that follow,
    // and "be" would become part of it.
    std::cerr << "Warnung: " << log.nSkipped
              << (log.nSkipped == 1 ? " Zeile" : " Zeilen")
              << " der Log-Datei nicht lesbar, \x81" "bersprungen (erste: Zeile "
              << log.iFirstSkipped << ")" << std::endl;
}

// A log named .svg would otherwise be drawn over itself.
void refuseToOverwriteLog(const PlotOptions& options)
{
    std::error_code ec;
    // equivalent also catches one file reached by two paths. With ec it returns false instead of
    // throwing when the SVG file does not exist yet.
    if (options.sSvgFile == options.sLogFile
        || std::filesystem::equivalent(options.sSvgFile, options.sLogFile, ec))
        throw AppTextError("Die SVG-Datei w\x84re die Log-Datei selbst: " + options.sSvgFile);
}

void writeChart(const PlotOptions& options, const PlotLog& log)
{
    // This must come before the open, since trunc empties the file at once.
    refuseToOverwriteLog(options);
    std::ofstream file(options.sSvgFile, std::ios::binary | std::ios::trunc);
    if (file) {
        writeSvg(file, log, options.sTitle);
        // Closing flushes the buffer, so a failure on the last bytes shows in the test below.
        file.close();
    }
    if (!file) {
        // The reason is copied before remove, which may set errno itself.
        const std::string sReason = errno != 0 ? std::strerror(errno) : "?";
        std::remove(options.sSvgFile.c_str());
        throw AppTextError("Fehler beim Schreiben der SVG-Datei: " + options.sSvgFile + " ("
                           + sReason + ")");
    }
    std::cout << "SVG-Datei: " << options.sSvgFile << std::endl;
}

}  // namespace

int main(int argc, char* argv[])
{
    ConsoleText consoleText;
    PlotOptions options;
    std::string sError;
    if (!readPlotOptions(argc, argv, options, sError)) {
        std::cerr << sError << "\n" << plotUsage() << std::flush;
        return 1;
    }
    if (options.bHelp) {
        std::cout << plotUsage() << std::flush;
        return 0;
    }
    if (options.bVersion) {
        std::cout << plotVersion() << std::endl;
        return 0;
    }
    try {
        // The text read is a temporary that ends with this statement, so the PlotLog must not keep
        // views into it.
        const PlotLog log = readLog(readLogFile(options.sLogFile), options.sLogFile);
        // Warnings go out first and so appear even if writing the chart fails.
        reportWarnings(log);
        writeChart(options, log);
    } catch (const AppTextError& error) {
        std::cerr << error.text() << std::endl;
        return 1;
    }
    return 0;
}
