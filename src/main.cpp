/*
 * Runs one measuring session from command line to exit code. Meter search, log file, header and
 * loop share one try block. An AppTextError or AppCodeError from them is reported, and clean-up
 * still follows.
 */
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
    writeBanner();

    RunSettings settings;
    const std::vector<std::string> portWords = portArguments(argc, argv);
    std::string sRejected;
    if (!readOptions(argc, argv, settings, sRejected, showHelp)) {
        reportError(sRejected.c_str());
        return 1;
    }

    // From here on a key typed during the search waits for the loop.
    consoleInputBegin();
    // Outside the try block, since clean-up also needs the meters found before an error.
    Dt9062List dt9062list;
    std::ofstream logfile;
    bool bReported = false;
    try {
        findMeters(settings, portWords, dt9062list);
        openLogfile(settings, dt9062list, logfile);
        // Construction already starts every meter's elapsed time.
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

    // A stop signal merely ends the loop, so clean-up is done before endBySignal() is called.
    if (const int iSignal = stopSignal())
        endBySignal(iSignal);
    return bReported ? 1 : 0;
}
