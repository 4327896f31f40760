#include "measureloop.h"

#include <sys/stat.h>

#include <iostream>
#include <string>

#include "apperror.h"
#include "keyboard.h"
#include "statusline.h"

LoopHooks::LoopHooks()
    : now(systemClock),
      stopRequested([] { return keyPressed() || stopSignal() != 0; }),
      measure([](Dt9062& meter) { return meter.measure(); })
{
}

void writeLogLine(std::ostream& logfile, const char* pText)
{
    logfile << pText << std::endl;
    if (!logfile)
        throw AppCodeError(ERR_LOGFILE_WRITE);
}

MeasureLoop::MeasureLoop(const RunSettings& settings, Dt9062List& dt9062list,
                         std::ostream& logfile, LoopHooks hooks)
    : settings(settings),
      dt9062list(dt9062list),
      logfile(logfile),
      hooks(std::move(hooks)),
      tTime(this->hooks.now()),
      tNextMeasuretime(tTime),
      tTimeout(tTime + TIMEOUT),
      oldValues(dt9062list.size(), NO_VALUE)
{
    for (Dt9062* pDt9062 : dt9062list)
        pDt9062->setStarttime(tTime);
    struct stat st {};
    if (settings.bFileoutput && ::stat(settings.sFilenameBuffer, &st) == 0) {
        bLogWatched = true;
        iLogDevice = static_cast<unsigned long long>(st.st_dev);
        iLogFile = static_cast<unsigned long long>(st.st_ino);
    }
}

bool MeasureLoop::logFileStillThere() const
{
    struct stat st {};
    return ::stat(settings.sFilenameBuffer, &st) == 0 &&
           static_cast<unsigned long long>(st.st_dev) == iLogDevice &&
           static_cast<unsigned long long>(st.st_ino) == iLogFile;
}

void MeasureLoop::run()
{
    while (!hooks.stopRequested()) {
        if (pass()) {
            strLine.clear();
            strLine.seekp(0);
            parseLine(strLine, settings.sLineFormat, dt9062list.begin(), dt9062list.end(),
                      hooks.now);
            // The expansion ends with a NUL; beyond it may lie the rest of
            // a longer earlier line.
            const std::string sLine = strLine.str();
            writeLine(sLine.c_str());
            tNextMeasuretime = tTime + settings.intervall;
        }
    }
}

// Captures every meter once; true when a data line is due.
bool MeasureLoop::pass()
{
    tTime = hooks.now();
    if (tTime > tTimeout)
        throw AppCodeError(ERR_TIMEOUT);

    bool bMeasure = false;
    std::size_t i = 0;
    for (Dt9062* pDt9062 : dt9062list) {
        const std::size_t iMeter = i++;
        if (!hooks.measure(*pDt9062))
            continue;
        tTimeout = tTime + TIMEOUT;
        if (tTime < tNextMeasuretime)
            continue;
        if (settings.bChangeOnly && pDt9062->value() == oldValues[iMeter])
            continue;
        oldValues[iMeter] = pDt9062->value();
        bMeasure = true;
    }
    return bMeasure;
}

void MeasureLoop::writeLine(const char* pText)
{
    if (settings.bSingleLine) {
        carriageReturn();
        std::cout << pText << std::flush;
    } else {
        std::cout << pText << std::endl;
    }
    if (settings.bFileoutput) {
        writeLogLine(logfile, pText);
        if (bLogWatched && !logFileStillThere())
            throw AppCodeError(ERR_LOGFILE_WRITE);
    }
}
