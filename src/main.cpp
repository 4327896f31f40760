#include <fstream>
#include <string>
#include <vector>

#include "apperror.h"
#include "consoletext.h"
#include "discovery.h"
#include "help.h"
#include "keyboard.h"
#include "measureloop.h"
#include "options.h"
#include "runsettings.h"
#include "startup.h"

int main(int argc, char* argv[])
{
    ConsoleText consoleText;
    // Asked for anywhere on the line, these are all the program does.
    switch (infoRequest(argc, argv)) {
    case CommandRequest::HELP:
        return printHelp() ? 0 : 1;
    case CommandRequest::VERSION:
        writeVersion();
        return 0;
    default:
        break;
    }
    writeBanner();

    RunSettings settings;
    const CommandLine commandLine = readCommandLine(argc, argv, settings, showHelp);
    if (commandLine.request == CommandRequest::REJECTED) {
        reportError(commandLine.sRejected.c_str());
        return 1;
    }

    // From here on a key typed during the search waits for the loop.
    consoleInputBegin();
    Dt9062List dt9062list;
    std::ofstream logfile;
    bool bReported = false;
    try {
        findMeters(settings, commandLine.portWords, dt9062list);
        checkTemplates(settings, dt9062list);
        openLogfile(settings, dt9062list, logfile);
        MeasureLoop loop(settings, dt9062list, logfile);
        // A key typed during the search was not meant to end the run.
        consoleInputDiscard();
        announceRun(settings);
        writeHeader(settings, dt9062list, logfile);
        loop.run();
    } catch (const AppTextError& error) {
        reportError(error.text());
        bReported = true;
    } catch (const AppCodeError& error) {
        reportError(error.text());
        bReported = true;
    }
    endRun(settings, logfile);
    releaseDt9062(dt9062list);
    consoleInputEnd();

    if (const int iSignal = stopSignal())
        endBySignal(iSignal);
    return bReported ? 1 : 0;
}
