#include <memory>
#include <string>
#include <vector>

#include "apperror.h"
#include "brokercheck.h"
#include "commandline.h"
#include "consolewindow.h"
#include "consoletext.h"
#include "meterset.h"
#include "help.h"
#include "keyboard.h"
#include "logfile.h"
#include "measureloop.h"
#include "options.h"
#include "portlist.h"
#include "runsettings.h"
#include "startup.h"

namespace {

// Finds the meters, logs until a key or an error, and closes the log and
// the ports again. False when an error was reported.
bool logMeasurements(RunSettings& settings, const std::vector<std::string>& portWords)
{
    MeterSet meters;
    MeterList& meterList = meters.list();
    LogFile logfile;
    bool bReported = false;
    std::unique_ptr<MeasureLoop> pLoop;
    try {
        findMeters(settings, portWords, meters);
        checkTemplates(settings, meterList);
        checkBroker(settings);
        openLogfile(settings, meterList, logfile);
        pLoop = std::make_unique<MeasureLoop>(settings, meterList, logfile);
        // A key typed during the search was not meant to end the run.
        consoleInputDiscard();
        announceRun(settings);
        writeHeader(settings, meterList, logfile);
        pLoop->run();
    } catch (const AppTextError& error) {
        reportError(error.text());
        bReported = true;
    } catch (const AppCodeError& error) {
        reportError(error.text());
        bReported = true;
    } catch (const AppStopped&) {
        // Ctrl+C during the search: the signal's status ends the process.
    }
    endRun(settings, logfile);
    // Last, after any error, so that a program reading the error stream
    // finds it at the end.
    if (pLoop && pLoop->ran())
        writeSummary(settings, pLoop->summary());
    return !bReported;
}

}  // namespace

int main(int argc, char* argv[])
{
    ConsoleText consoleText;
    ConsoleWindow consoleWindow;
    ProgramWords words(argc, argv);
    // Asked for anywhere on the line, these are all the program does.
    switch (infoRequest(words.argc(), words.argv())) {
    case CommandRequest::HELP:
        return printHelp() ? 0 : 1;
    case CommandRequest::VERSION:
        writeVersion();
        return 0;
    case CommandRequest::LIST: {
        std::vector<MeterKind> kinds;
        std::string sRejected;
        if (!quietKinds(words.argc(), words.argv(), kinds, sRejected)) {
            reportError(sRejected.c_str());
            return 1;
        }
        writePortList(quietPortWords(words.argc(), words.argv()), kinds);
        return 0;
    }
    default:
        break;
    }
    const bool bJson = jsonRequested(words.argc(), words.argv());
    const bool bQuiet = quietRequested(words.argc(), words.argv());
    if (!bQuiet)
        writeBanner(talkStream(bJson));
    warnOfReplacedCharacters(words);

    RunSettings settings;
    const CommandLine commandLine =
        readCommandLine(words.argc(), words.argv(), settings,
                        bJson || bQuiet ? showHelpOnErrorStream : showHelp);
    // Nobody sits before a run that ends by itself or shows nothing.
    if (settings.iDurationMs > 0 || settings.iCount > 0 || settings.bQuiet)
        consoleWindow.endsByItself();
    if (commandLine.request == CommandRequest::REJECTED) {
        reportError(commandLine.sRejected.c_str());
        return 1;
    }

    // From here on a key typed during the search waits for the loop.
    consoleInputBegin();
    const bool bLogged = logMeasurements(settings, commandLine.portWords);
    consoleInputEnd();

    if (const int iSignal = stopSignal())
        endBySignal(iSignal);
    return bLogged ? 0 : 1;
}
