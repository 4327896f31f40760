#include "startup.h"

#include <cstring>
#include <iostream>
#include <sstream>

#include "apperror.h"
#include "discovery.h"
#include "linetemplate.h"
#include "measureloop.h"
#include "options.h"
#include "statusline.h"

namespace {

const char SEARCH_TEXT[] = "Suche DT-9062  ";

// The text of an expansion: what parseLine wrote up to its closing NUL.
std::string expand(const char* pFormat, Dt9062List& dt9062list)
{
    std::stringstream ss;
    parseLine(ss, pFormat, dt9062list.begin(), dt9062list.end());
    return ss.str().c_str();
}

void showSearch()
{
    // Flushed now, so the spinner on the error stream appears behind it.
    std::cout << SEARCH_TEXT << std::flush;
}

void probeNamedPorts(RunSettings& settings, const std::vector<std::string>& portWords,
                     Dt9062List& dt9062list)
{
    for (const std::string& sWord : portWords) {
        settings.bComArg = true;
        settings.iComport = portNumber(sWord);
        std::string sReason;
        if (!testComPort(settings.iComport, sReason)) {
            // The reason goes on a line of its own below the usual text.
            throw AppTextError(sWord + " existiert nicht." +
                               (sReason.empty() ? "" : "\n" + sReason));
        }
        showSearch();
        if (Dt9062* pDt9062 = getDt9062Ptr(settings.iComport))
            dt9062list.push_back(pDt9062);
        carriageReturn();
    }
}

void searchAllPorts(Dt9062List& dt9062list)
{
    std::list<unsigned> portlist;
    searchComPorts(portlist);
    if (portlist.empty())
        throw AppCodeError(ERR_NO_PORTS);
    showSearch();
    searchDt9062(dt9062list);
    carriageReturn();
    if (dt9062list.empty())
        throw AppCodeError(ERR_NO_METER);
    std::cerr << "DT-9062 gefunden an ";
    for (const Dt9062* pDt9062 : dt9062list)
        std::cerr << "COM" << pDt9062->getPort() << ", ";
    std::cerr << std::endl;
}

}  // namespace

void writeBanner()
{
    // Five rows of 79 columns; CP850: \x81 is u-umlaut.
    static const char* const sBanner[] = {
        "*******************************************************************************",
        "*              Datenlogger f\x81r Digitalmultimeter DIGITEK DT9062               *",
        "*                               Version 1.1                                   *",
        "*              Kostenlose Nutzung auf eigene Gefahr, ohne Gew\x84hr              *",
        "*******************************************************************************",
    };
    for (const char* pLine : sBanner)
        std::cout << pLine << std::endl;
}

void findMeters(RunSettings& settings, const std::vector<std::string>& portWords,
                Dt9062List& dt9062list)
{
    probeNamedPorts(settings, portWords, dt9062list);
    if (settings.bComArg) {
        if (dt9062list.empty())
            throw AppCodeError(ERR_NO_METER);
    } else {
        searchAllPorts(dt9062list);
    }
}

void openLogfile(RunSettings& settings, Dt9062List& dt9062list, std::ofstream& logfile)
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

    logfile.open(settings.sFilenameBuffer, std::ios::out | std::ios::trunc);
    if (!logfile.is_open())
        throw AppCodeError(ERR_LOGFILE_OPEN);
    settings.bFileoutput = true;
}

void announceRun(const RunSettings& settings)
{
    std::cerr << "Messung l\x84uft, Beenden mit beliebiger Taste" << std::endl;
    if (settings.bFileoutput)
        std::cerr << "Log-Datei: " << settings.sFilenameBuffer << std::endl;
    std::cerr << std::string(53, '*') << std::endl;
}

void writeHeader(const RunSettings& settings, Dt9062List& dt9062list, std::ofstream& logfile)
{
    if (settings.sHeaderFormat[0] == '-')
        return;
    const std::string sHeader = expand(settings.sHeaderFormat, dt9062list);
    std::cout << sHeader << std::endl;
    if (settings.bFileoutput)
        writeLogLine(logfile, sHeader.c_str());
}

void reportError(const char* pText)
{
    std::cerr << std::endl << pText << std::endl;
}

void endRun(RunSettings& settings, std::ofstream& logfile)
{
    if (settings.bFileoutput) {
        // A failed write is already reported; the lines before it stay.
        logfile.clear();
        logfile.close();
        settings.bFileoutput = false;
    }
    if (settings.bSingleLine)
        std::cout << std::endl;
}
