#include "startup.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <sstream>
#include <vector>

#include "apperror.h"
#include "commandline.h"
#include "consolesink.h"
#include "consoletext.h"
#include "discovery.h"
#include "keyboard.h"
#include "linetemplate.h"
#include "linewriter.h"
#include "measureloop.h"
#include "options.h"
#include "outputs.h"
#include "statusline.h"

namespace {

const char SEARCH_WORD[] = "Suche ";
// The spinner turns on the second blank.
const char SEARCH_BLANKS[] = "  ";
// The project's version, as the build knows it; the banner and --version
// show it.
const char VERSION[] = TALLYVOLT_VERSION;

std::string expand(const char* pFormat, MeterList& meterList)
{
    return expandLine(pFormat, meterList.begin(), meterList.end());
}

// The search text and the spinner behind it, unless the output is for
// data only.
void showSearch(const RunSettings& settings)
{
    if (settings.bQuiet)
        return;
    std::ostream& out = talkStream(settings.bJson);
    // Flushed now, so the spinner on the error stream appears behind it.
    // A file gets the words alone, on a line of their own.
    out << SEARCH_WORD << kindsSought(settings.kinds);
    if (statusLineDrawn(out))
        out << SEARCH_BLANKS;
    out.flush();
}

// Ctrl+C (or another stop signal) during the search ends the start-up at
// once, the search text left on its line.
void endSearch(const RunSettings& settings)
{
    if (stopSignal() != 0) {
        if (!settings.bQuiet)
            talkStream(settings.bJson) << std::endl;
        throw AppStopped();
    }
    if (!settings.bQuiet)
        endStatusLine(talkStream(settings.bJson));
}

bool spinnerShown(const RunSettings& settings)
{
    return !settings.bQuiet && statusLineDrawn(talkStream(settings.bJson));
}

void probeNamedPorts(RunSettings& settings, const std::vector<std::string>& portWords,
                     MeterSet& meters)
{
    std::vector<int> ports;
    for (const std::string& sWord : portWords) {
        settings.bComArg = true;
        const int iPort = portNumber(sWord);
        std::string sReason;
        // This run holds a port named twice itself: "in use by another
        // program" would send the user looking for a culprit that is not
        // there.
        const bool bNamedAlready = std::find(ports.begin(), ports.end(), iPort) != ports.end();
        if (bNamedAlready)
            sReason = "COM" + std::to_string(iPort) + " wurde schon genannt.";
        if (bNamedAlready || !testComPort(iPort, sReason)) {
            // The words before it each had their search text, as when the
            // ports were probed one by one; theirs is not waited for now.
            for (std::size_t i = 0; i < ports.size(); ++i) {
                showSearch(settings);
                endSearch(settings);
            }
            // The reason goes on a line of its own below the usual text.
            throw AppTextError(sWord + " existiert nicht." +
                               (sReason.empty() ? "" : "\n" + sReason));
        }
        ports.push_back(iPort);
    }
    if (ports.empty())
        return;
    // All named ports are probed at once; the search text stands once for
    // each, as it did when they were probed one by one.
    showSearch(settings);
    findMetersOn(ports, settings.kinds, meters, spinnerShown(settings));
    endSearch(settings);
    for (std::size_t i = 1; i < ports.size(); ++i) {
        showSearch(settings);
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

void searchAllPorts(const RunSettings& settings, MeterSet& meters)
{
    std::list<unsigned> portlist;
    std::vector<RefusedPort> refused;
    searchComPorts(portlist, refused);
    if (stopSignal() != 0)
        throw AppStopped();
    if (portlist.empty())
        throw searchError(ERR_NO_PORTS, refused);
    showSearch(settings);
    findMetersOn(std::vector<int>(portlist.begin(), portlist.end()), settings.kinds, meters,
                 spinnerShown(settings));
    endSearch(settings);
    if (meters.list().empty())
        throw searchError(ERR_NO_METER, refused);
    if (!settings.bQuiet)
        std::cerr << foundText(meters.list()) << std::flush;
}


}  // namespace

std::string kindsSought(const std::vector<MeterKind>& kinds)
{
    // A search for every kind keeps the words of the first kind the program
    // knew, "Suche DT-9062", as scripts have always seen them.
    const bool bEvery = kinds.size() == protocols().size() &&
                        std::none_of(kinds.begin(), kinds.end(),
                                     [](const MeterKind& kind) { return kind.pModel; });
    if (bEvery)
        return protocols().front().sShown;
    std::string sText;
    for (const MeterKind& kind : kinds)
        sText += (sText.empty() ? "" : ", ") + std::string(kind.shown());
    return sText;
}

std::string foundText(const MeterList& meters)
{
    // One line a kind, in the order of their first ports; a run with one
    // kind reads as it always did: "DT-9062 gefunden an COM3, COM4, ".
    std::vector<std::string> kinds;
    std::vector<std::string> ports;
    for (const Meter* pMeter : meters) {
        const std::string sKind = pMeter->kindText();
        const auto it = std::find(kinds.begin(), kinds.end(), sKind);
        const std::size_t i = static_cast<std::size_t>(it - kinds.begin());
        if (it == kinds.end()) {
            kinds.push_back(sKind);
            ports.emplace_back();
        }
        ports[i] += "COM" + std::to_string(pMeter->getPort()) + ", ";
    }
    std::string sText;
    for (std::size_t i = 0; i < kinds.size(); ++i)
        sText += kinds[i] + " gefunden an " + ports[i] + "\n";
    return sText;
}

std::ostream& talkStream(bool bJson)
{
    return bJson ? std::cerr : std::cout;
}

void writeBanner(std::ostream& out)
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
        out << sLine << std::endl;
}

void writeVersion()
{
    std::cout << "tallyvolt " << VERSION << " (" << systemName() << ")" << std::endl;
}

void findMeters(RunSettings& settings, const std::vector<std::string>& portWords,
                MeterSet& meters)
{
    probeNamedPorts(settings, portWords, meters);
    if (settings.bComArg) {
        if (meters.list().empty())
            throw AppCodeError(ERR_NO_METER);
    } else {
        searchAllPorts(settings, meters);
    }
}

void checkTemplates(const RunSettings& settings, MeterList& meterList)
{
    // JSON lines use neither template: a typo in one stops nothing.
    if (settings.bJson)
        return;
    // Rendering changes nothing, so a trial leaves the running numbers be.
    const LineTimes times = TemplateClocks().now();
    if (settings.sHeaderFormat[0] != '-')
        renderLine(settings.sHeaderFormat, meterList.begin(), meterList.end(), times);
    renderLine(settings.sLineFormat, meterList.begin(), meterList.end(), times);
}

void openLogfile(RunSettings& settings, MeterList& meterList, LogFile& logfile)
{
    if (settings.sFilenameFormat[0] == '\0')
        return;
    if (settings.sFilenameFormat[0] == '*')
        std::strcpy(settings.sFilenameFormat, DEFAULT_FILENAME_FORMAT);

    const std::string sFilename = expand(settings.sFilenameFormat, meterList);
    if (sFilename.size() >= sizeof settings.sFilenameBuffer) {
        // CP850: \x94 is o-umlaut.
        throw AppTextError("Name der Log-Datei zu lang (h\x94" "chstens " +
                           std::to_string(sizeof settings.sFilenameBuffer - 1) + " Zeichen).");
    }
    std::strcpy(settings.sFilenameBuffer, sFilename.c_str());

    // JSON forbids the mark: its readers would stop at the first line.
    const bool bMark = settings.bUtf8Bom && !settings.bJson;
    logfile.open(settings.sFilenameBuffer, bMark ? "\xEF\xBB\xBF" : "");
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

void writeHeader(const RunSettings& settings, MeterList& meterList, LogFile& logfile)
{
    // JSON lines describe themselves; a line of another kind would stop
    // their readers.
    if (settings.sHeaderFormat[0] == '-' || settings.bJson)
        return;
    const std::string sHeader = expand(settings.sHeaderFormat, meterList);
    // The console first, unlike the lines: a header the log file cannot
    // take still stands above the error that says so.
    LineOutputs outputs = runOutputs(settings, logfile, nullptr);
    for (auto it = outputs.rbegin(); it != outputs.rend(); ++it)
        (*it)->header(sHeader);
}

void reportError(const char* pText)
{
    // An error stream the console's thread gave up on would hold the end
    // of the run up.
    if (consoleGivenUp(ConsoleStream::STDERR))
        return;
    std::cerr << std::endl << pText << std::endl;
}

void endRun(RunSettings& settings, LogFile& logfile)
{
    if (settings.bFileoutput) {
        // A failed write is already reported; the lines before it stay.
        logfile.close();
        settings.bFileoutput = false;
    }
    if (settings.bSingleLine && !consoleGivenUp(ConsoleStream::STDOUT))
        std::cout << std::endl;
}

void writeSummary(const RunSettings& settings, const RunSummary& summary)
{
    // A quiet run that goes well leaves the error stream empty: a job run
    // by cron or a timer mails or logs whatever it writes there, and a
    // script may take any text there for a fault. A script that wants the
    // summary leaves --quiet out and reads the last line.
    if (settings.bQuiet)
        return;
    if (settings.bJson)
        std::cerr << summaryJson(summary) << std::endl;
    else
        std::cerr << std::endl << summaryText(summary) << std::flush;
}
