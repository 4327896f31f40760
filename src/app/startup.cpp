#include "startup.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <sstream>
#include <vector>

#include "apperror.h"
#include "commandline.h"
#include "consoletext.h"
#include "discovery.h"
#include "keyboard.h"
#include "linetemplate.h"
#include "linewriter.h"
#include "measureloop.h"
#include "options.h"
#include "statusline.h"

namespace {

const char SEARCH_WORDS[] = "Suche DT-9062";
// The spinner turns on the second blank.
const char SEARCH_BLANKS[] = "  ";
// The project's version, as the build knows it; the banner and --version
// show it.
const char VERSION[] = TALLYVOLT_VERSION;

std::string expand(const char* pFormat, Dt9062List& dt9062list)
{
    return expandLine(pFormat, dt9062list.begin(), dt9062list.end());
}

// The search text and the spinner behind it, unless the output is for
// data only.
void showSearch(const RunSettings& settings)
{
    if (settings.bQuiet)
        return;
    // Flushed now, so the spinner on the error stream appears behind it.
    // A file gets the words alone, on a line of their own.
    std::cout << SEARCH_WORDS;
    if (statusLineDrawn())
        std::cout << SEARCH_BLANKS;
    std::cout.flush();
}

// Ctrl+C (or another stop signal) during the search ends the start-up at
// once, the search text left on its line.
void endSearch(const RunSettings& settings)
{
    if (stopSignal() != 0) {
        if (!settings.bQuiet)
            std::cout << std::endl;
        throw AppStopped();
    }
    if (!settings.bQuiet)
        endStatusLine();
}

bool namedAlready(int iPort, Dt9062Set& meters)
{
    const Dt9062List& found = meters.list();
    return std::any_of(found.begin(), found.end(),
                       [&](const Dt9062* pDt9062) { return pDt9062->getPort() == iPort; });
}

void probeNamedPorts(RunSettings& settings, const std::vector<std::string>& portWords,
                     Dt9062Set& meters)
{
    for (const std::string& sWord : portWords) {
        settings.bComArg = true;
        settings.iComport = portNumber(sWord);
        std::string sReason;
        // This run holds a port named twice itself: "in use by another
        // program" would send the user looking for a culprit that is not
        // there.
        const bool bNamedAlready = namedAlready(settings.iComport, meters);
        if (bNamedAlready)
            sReason = "COM" + std::to_string(settings.iComport) + " wurde schon genannt.";
        if (bNamedAlready || !testComPort(settings.iComport, sReason)) {
            // The reason goes on a line of its own below the usual text.
            throw AppTextError(sWord + " existiert nicht." +
                               (sReason.empty() ? "" : "\n" + sReason));
        }
        showSearch(settings);
        getDt9062Ptr(settings.iComport, meters, !settings.bQuiet);
        endSearch(settings);
    }
}

// A search that found nothing names the ports it could not open, and why,
// above its own text: those are where the meter may be.
AppCodeError searchError(int iCode, const std::vector<RefusedPort>& refused)
{
    if (refused.empty())
        return AppCodeError(iCode);
    return AppCodeError(iCode, refusedPortsText(refused) + sError[iCode]);
}

void searchAllPorts(const RunSettings& settings, Dt9062Set& meters)
{
    std::list<unsigned> portlist;
    std::vector<RefusedPort> refused;
    searchComPorts(portlist, refused);
    if (stopSignal() != 0)
        throw AppStopped();
    if (portlist.empty())
        throw searchError(ERR_NO_PORTS, refused);
    showSearch(settings);
    searchDt9062(meters, !settings.bQuiet);
    endSearch(settings);
    if (meters.list().empty())
        throw searchError(ERR_NO_METER, refused);
    if (settings.bQuiet)
        return;
    std::cerr << "DT-9062 gefunden an ";
    for (const Dt9062* pDt9062 : meters.list())
        std::cerr << "COM" << pDt9062->getPort() << ", ";
    std::cerr << std::endl;
}


}  // namespace

void writeBanner()
{
    // Five rows of 79 columns; CP850: \x81 is u-umlaut.
    const std::string sVersion = std::string("Version ") + VERSION;
    const std::string sFrame(79, '*');
    const std::string sBanner[] = {
        sFrame,
        "*              Datenlogger f\x81r Digitalmultimeter DIGITEK DT9062               *",
        // Left of the centre, as it always stood.
        "*" + std::string(31, ' ') + sVersion + std::string(77 - 31 - sVersion.size(), ' ') + "*",
        "*              Kostenlose Nutzung auf eigene Gefahr, ohne Gew\x84hr              *",
        sFrame,
    };
    for (const std::string& sLine : sBanner)
        std::cout << sLine << std::endl;
}

void writeVersion()
{
    std::cout << "tallyvolt " << VERSION << " (" << systemName() << ")" << std::endl;
}

void findMeters(RunSettings& settings, const std::vector<std::string>& portWords,
                Dt9062Set& meters)
{
    probeNamedPorts(settings, portWords, meters);
    if (settings.bComArg) {
        if (meters.list().empty())
            throw AppCodeError(ERR_NO_METER);
    } else {
        searchAllPorts(settings, meters);
    }
}

void checkTemplates(const RunSettings& settings, Dt9062List& dt9062list)
{
    // JSON lines use neither template: a typo in one stops nothing.
    if (settings.bJson)
        return;
    // Rendering changes nothing, so a trial leaves the running numbers be.
    const LineTimes times = TemplateClocks().now();
    if (settings.sHeaderFormat[0] != '-')
        renderLine(settings.sHeaderFormat, dt9062list.begin(), dt9062list.end(), times);
    renderLine(settings.sLineFormat, dt9062list.begin(), dt9062list.end(), times);
}

void openLogfile(RunSettings& settings, Dt9062List& dt9062list, LogFile& logfile)
{
    if (settings.sFilenameFormat[0] == '\0')
        return;
    if (settings.sFilenameFormat[0] == '*')
        std::strcpy(settings.sFilenameFormat, DEFAULT_FILENAME_FORMAT);

    const std::string sFilename = expand(settings.sFilenameFormat, dt9062list);
    if (sFilename.size() >= sizeof settings.sFilenameBuffer) {
        // CP850: \x94 is o-umlaut.
        throw AppTextError("Name der Log-Datei zu lang (h\x94" "chstens " +
                           std::to_string(sizeof settings.sFilenameBuffer - 1) + " Zeichen).");
    }
    std::strcpy(settings.sFilenameBuffer, sFilename.c_str());

    logfile.open(settings.sFilenameBuffer);
    settings.bFileoutput = true;
}

void announceRun(const RunSettings& settings)
{
    if (settings.bQuiet)
        return;
    std::cerr << "Messung l\x84uft, Beenden mit beliebiger Taste" << std::endl;
    if (settings.bFileoutput)
        std::cerr << "Log-Datei: " << settings.sFilenameBuffer << std::endl;
    std::cerr << std::string(53, '*') << std::endl;
}

void writeHeader(const RunSettings& settings, Dt9062List& dt9062list, LogFile& logfile)
{
    // JSON lines describe themselves; a line of another kind would stop
    // their readers.
    if (settings.sHeaderFormat[0] == '-' || settings.bJson)
        return;
    const std::string sHeader = expand(settings.sHeaderFormat, dt9062list);
    std::cout << sHeader << std::endl;
    if (settings.bFileoutput)
        logfile.writeLine(settings.bUtf8 ? cp850ToUtf8(sHeader) : sHeader);
}

void reportError(const char* pText)
{
    std::cerr << std::endl << pText << std::endl;
}

void endRun(RunSettings& settings, LogFile& logfile)
{
    if (settings.bFileoutput) {
        // A failed write is already reported; the lines before it stay.
        logfile.close();
        settings.bFileoutput = false;
    }
    if (settings.bSingleLine)
        std::cout << std::endl;
}
