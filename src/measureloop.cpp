#include "measureloop.h"

#include <algorithm>
#include <iostream>
#include <string>

#include "apperror.h"
#include "comport.h"
#include "discovery.h"
#include "keyboard.h"
#include "statusline.h"

namespace {

// A port closed because its line went and could not be opened again.
bool lineGone(const Dt9062& meter)
{
    const ComPort* pComPort = meter.comport();
    return pComPort && !pComPort->isOpen();
}

}  // namespace

LoopHooks::LoopHooks()
    : now(systemClock),
      steady(steadyClock),
      stopRequested([] { return keyPressed() || stopSignal() != 0; }),
      resumed(takeResumed),
      measure([](Dt9062& meter) { return meter.measure(); }),
      discard([](Dt9062& meter) {
          if (ComPort* pComPort = meter.comport())
              pComPort->discardInput();
      }),
      reconnect(reconnectDt9062)
{
}

bool MeasureLoop::Reading::operator==(const Reading& other) const
{
    return dValue == other.dValue && sUnit == other.sUnit && sCurrent == other.sCurrent;
}

MeasureLoop::MeasureLoop(const RunSettings& settings, Dt9062List& dt9062list,
                         LogFile& logfile, LoopHooks hooks)
    : settings(settings),
      dt9062list(dt9062list),
      logfile(logfile),
      hooks(std::move(hooks)),
      tTime(this->hooks.steady()),
      tNextMeasuretime(tTime),
      tTimeout(tTime + TIMEOUT),
      meterStates(dt9062list.size())
{
    for (Dt9062* pDt9062 : dt9062list)
        pDt9062->setStarttime(tTime);
    for (MeterState& state : meterStates)
        state.tLastFrame = state.tLastReconnect = tTime;
}

void MeasureLoop::run()
{
    while (!hooks.stopRequested()) {
        if (pass()) {
            const std::string sLine = expandLine(settings.sLineFormat, dt9062list.begin(),
                                                 dt9062list.end(),
                                                 TemplateClocks(hooks.now, hooks.steady));
            writeLine(sLine.c_str());
            tNextMeasuretime = tTime + settings.intervall;
        }
    }
}

// Captures every meter once; true when a data line is due.
bool MeasureLoop::pass()
{
    tTime = hooks.steady();
    if (hooks.resumed())
        resume();
    if (tTime > tTimeout)
        throw AppCodeError(ERR_TIMEOUT);

    // A port closed because its line has gone is not read while another
    // meter's line is up: the read would wait out its time-out in every
    // pass, and passes longer than a frame pass the other meters' frames
    // over. With every line gone the reads' waits keep the loop from
    // spinning until the time-out ends the run.
    const bool bAnyLineUp = std::any_of(dt9062list.begin(), dt9062list.end(),
                                        [](const Dt9062* pDt9062) { return !lineGone(*pDt9062); });
    bool bMeasure = false;
    std::size_t i = 0;
    for (Dt9062* pDt9062 : dt9062list) {
        MeterState& state = meterStates[i++];
        if ((bAnyLineUp && lineGone(*pDt9062)) || !hooks.measure(*pDt9062)) {
            noteSilence(*pDt9062, state);
            // An adapter pulled and plugged in again comes back under its
            // old name; trying once a second costs next to nothing.
            if (tTime > state.tLastReconnect) {
                state.tLastReconnect = tTime;
                hooks.reconnect(*pDt9062);
            }
            continue;
        }
        tTimeout = tTime + TIMEOUT;
        state.tLastFrame = tTime;
        if (state.bSilent) {
            state.bSilent = false;
            say("COM" + std::to_string(pDt9062->getPort()) + ": Messdaten kommen wieder.");
        }
        if (tTime < tNextMeasuretime)
            continue;
        const Reading reading{pDt9062->value(), pDt9062->unit(), pDt9062->current()};
        if (settings.bChangeOnly && reading == state.oldValue)
            continue;
        state.oldValue = reading;
        bMeasure = true;
    }
    return bMeasure;
}

// The clock ran on while the process stood still: neither the time-out nor
// a meter's silence may count that time, and what the ports queued
// meanwhile is old.
void MeasureLoop::resume()
{
    tTimeout = tTime + TIMEOUT;
    std::size_t i = 0;
    for (Dt9062* pDt9062 : dt9062list) {
        hooks.discard(*pDt9062);
        meterStates[i++].tLastFrame = tTime;
    }
}

void MeasureLoop::noteSilence(Dt9062& meter, MeterState& state)
{
    if (state.bSilent || tTime - state.tLastFrame < TIMEOUT)
        return;
    state.bSilent = true;
    say("COM" + std::to_string(meter.getPort()) + ": seit " + std::to_string(TIMEOUT) +
        " s keine Messdaten, der letzte Wert wird weiter ausgegeben.");
}

void MeasureLoop::say(const std::string& sText)
{
    // Not behind the line that single-line mode keeps redrawing.
    if (bLineDrawn) {
        std::cout << std::endl;
        bLineDrawn = false;
    }
    std::cerr << sText << std::endl;
}

void MeasureLoop::writeLine(const char* pText)
{
    if (settings.bSingleLine) {
        carriageReturn();
        std::cout << pText << std::flush;
        bLineDrawn = true;
    } else {
        std::cout << pText << std::endl;
    }
    if (settings.bFileoutput)
        logfile.writeLine(pText);
}
