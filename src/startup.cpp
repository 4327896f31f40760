#include "startup.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <sstream>
#include <vector>

#include "apperror.h"
#include "commandline.h"
#include "discovery.h"
#include "keyboard.h"
#include "linetemplate.h"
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

void showSearch()
{
    // Flushed now, so the spinner on the error stream appears behind it.
    // A file gets the words alone, on a line of their own.
    std::cout << SEARCH_WORDS;
    if (statusLineDrawn())
        std::cout << SEARCH_BLANKS;
    std::cout.flush();
}

// Ctrl+C (or another stop signal) during the search ends the start-up at
// once, the search text left on its line.
void endSearch()
{
    if (stopSignal() != 0) {
        std::cout << std::endl;
        throw AppStopped();
    }
    endStatusLine();
}

void probeNamedPorts(RunSettings& settings, const std::vector<std::string>& portWords,
                     Dt9062Set& meters)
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
        getDt9062Ptr(settings.iComport, meters);
        endSearch();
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

void searchAllPorts(Dt9062Set& meters)
{
    std::list<unsigned> portlist;
    std::vector<RefusedPort> refused;
    searchComPorts(portlist, refused);
    if (stopSignal() != 0)
        throw AppStopped();
    if (portlist.empty())
        throw searchError(ERR_NO_PORTS, refused);
    showSearch();
    searchDt9062(meters);
    endSearch();
    if (meters.list().empty())
        throw searchError(ERR_NO_METER, refused);
    std::cerr << "DT-9062 gefunden an ";
    for (const Dt9062* pDt9062 : meters.list())
        std::cerr << "COM" << pDt9062->getPort() << ", ";
    std::cerr << std::endl;
}

// The second line below "Fehler beim Oeffnen der Log-Datei": the file's
// name and why the system refused it.
std::string logfileRefusalText(const std::string& sName, int iErrno)
{
    std::string sReason;
    switch (iErrno) {
    case ENOENT:
    case ENOTDIR:
        sReason = "Der Ordner existiert nicht.";
        break;
    case EACCES:
    case EPERM:
        sReason = "Keine Schreibberechtigung.";
        break;
    case EISDIR:
        sReason = "Das ist ein Ordner.";
        break;
    case EROFS:
        // CP850: \x81 is u-umlaut.
        sReason = "Das Dateisystem ist schreibgesch\x81tzt.";
        break;
    case 0:
        sReason = "Der Grund ist unbekannt.";
        break;
    default:
        sReason = std::string(std::strerror(iErrno)) + ".";
        break;
    }
    return sName + ": " + sReason;
}

// Puts back the running numbers of the meters when it goes.
class AscendingNumbersKept {
public:
    explicit AscendingNumbersKept(Dt9062List& dt9062list) : dt9062list(dt9062list)
    {
        // The meter tells its number only by counting on; one step back
        // leaves it where it was.
        for (Dt9062* pDt9062 : dt9062list) {
            numbers.push_back(pDt9062->ascendingNumber() - 1);
            pDt9062->setAscendingNumber(numbers.back());
        }
    }
    ~AscendingNumbersKept()
    {
        auto itNumber = numbers.begin();
        for (Dt9062* pDt9062 : dt9062list)
            pDt9062->setAscendingNumber(*itNumber++);
    }
    AscendingNumbersKept(const AscendingNumbersKept&) = delete;
    AscendingNumbersKept& operator=(const AscendingNumbersKept&) = delete;

private:
    Dt9062List& dt9062list;
    std::vector<int> numbers;
};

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
        searchAllPorts(meters);
    }
}

void checkTemplates(const RunSettings& settings, Dt9062List& dt9062list)
{
    const AscendingNumbersKept kept(dt9062list);
    if (settings.sHeaderFormat[0] != '-')
        expand(settings.sHeaderFormat, dt9062list);
    expand(settings.sLineFormat, dt9062list);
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

    errno = 0;
    logfile.open(settings.sFilenameBuffer, std::ios::out | std::ios::trunc);
    if (!logfile.is_open()) {
        const int iErrno = errno;
        throw AppCodeError(ERR_LOGFILE_OPEN, std::string(sError[ERR_LOGFILE_OPEN]) + "\n" +
                                                 logfileRefusalText(settings.sFilenameBuffer,
                                                                    iErrno));
    }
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
