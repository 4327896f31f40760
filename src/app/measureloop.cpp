#include "measureloop.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "apperror.h"
#include "jsonline.h"
#include "keyboard.h"
#include "outputgone.h"
#include "outputs.h"
#include "portreader.h"
#include "statusline.h"

LoopHooks::LoopHooks()
    : now(systemClock),
      steady(steadyClock),
      stopRequested([] { return keyPressed() || stopSignal() != 0; }),
      resumed(takeResumed),
      console(systemConsole())
{
}

bool MeasureLoop::Shown::operator==(const Shown& other) const
{
    // NaN, the value of a display of letters, equals nothing: its text
    // tells instead.
    const bool bSameValue =
        dValue == other.dValue || (std::isnan(dValue) && std::isnan(other.dValue));
    return bSameValue && sDisplay == other.sDisplay && sUnit == other.sUnit &&
           sCurrent == other.sCurrent;
}

MeasureLoop::Shown MeasureLoop::shownOf(const Meter& meter)
{
    return Shown{meter.value(), meter.unit(), meter.current(), meter.reading().sDisplay};
}

MeasureLoop::MeasureLoop(const RunSettings& settings, MeterList& meterList,
                         LogFile& logfile, LoopHooks hooks)
    : settings(settings),
      meterList(meterList),
      logfile(logfile),
      hooks(std::move(hooks)),
      tStart(this->hooks.steady()),
      tTimeout(tStart + TIMEOUT_MS),
      tNextLine(tStart)
{
    for (Meter* pMeter : meterList) {
        pMeter->setStarttime(tStart);
        channels.push_back(MeterChannel{pMeter, Shown(), tStart});
    }
    tallied.resize(channels.size());
}

void MeasureLoop::run()
{
    bRan = true;
    // A file or a pipe gets every line on a row of its own, as it gets no
    // spinner.
    ConsoleWriter console(settings.bSingleLine && linesDrawnInPlace(), settings.bFileoutput,
                          hooks.console);
    LineWriter writer(runOutputs(settings, logfile, &console), console);
    if (hooks.wait) {
        loop(writer);
        return;
    }
    pBoard = std::make_unique<FrameBoard>(channels.size(), wakeInputWait);
    FrameBoard& board = *pBoard;
    std::vector<PortToRead> ports;
    for (const Meter* pMeter : meterList)
        ports.push_back(PortToRead{pMeter->comport(), {pMeter->kind()}});
    const PortReaders readers(ports, board, hooks.steady);
    hooks.wait = [this, &board](Millis tDeadline, const WakeWishes& wishes) {
        board.wish(wishes);
        const Millis tAsked = hooks.steady();
        if (tDeadline > tAsked)
            waitForInput(static_cast<int>(tDeadline - tAsked));
        // Back much later than asked: the program stood still, or only this
        // thread was kept from running. The readers tell which, on their
        // own clock, before anything of theirs is taken.
        if (hooks.steady() - std::max(tDeadline, tAsked) > STALL_MS)
            board.awaitReaders(READERS_WAIT_MS);
        return board.take();
    };
    hooks.resumed = [&board, signalled = hooks.resumed] {
        const bool bSignalled = signalled();
        return board.takeStopped() || bSignalled;
    };
    hooks.lost = [&board] { return board.takeLost(); };
    loop(writer);
}

void MeasureLoop::loop(LineWriter& writer)
{
    Millis tNow = hooks.steady();
    while (!hooks.stopRequested() && !limitReached(tNow)) {
        // Its reader gone while SIGPIPE is ignored: the run ends as by the
        // signal, but as an error, since nobody asked for the end.
        if (outputGone())
            throw AppTextError("Die Standardausgabe hat keinen Leser mehr.");
        const Millis tDeadline = deadline(tNow);
        std::vector<Arrival> arrivals = hooks.wait(tDeadline, wishes());
        tNow = hooks.steady();
        // Only a stop of the program drops frames: a wait that comes back
        // late may just follow a write that took its time.
        if (hooks.resumed())
            resume(tNow, arrivals);
        if (hooks.lost)
            sayLost(hooks.lost(), writer);
        receive(arrivals, writer);
        // A stale meter that has fallen silent holds the lines up no more.
        noteSilence(tNow, writer);
        applyHeld(writer);
        // --wait: a pause of every meter is waited out.
        if (tNow > tTimeout && !settings.bWait)
            throw AppCodeError(ERR_TIMEOUT);
        if (settings.intervall > 0)
            gridTick(tNow, writer);
    }
}

// The next moment something is due without a frame: a line of the grid, a
// meter's silence, the time-out; at the latest a second from now.
Millis MeasureLoop::deadline(Millis tNow) const
{
    Millis tDeadline = tNow + 1000;
    if (!settings.bWait)
        tDeadline = std::min(tDeadline, tTimeout + 1);
    // Counted from the time left, which cannot pass the bounds of Millis
    // as tStart plus any duration might.
    if (settings.iDurationMs > 0) {
        const Millis tLeft = settings.iDurationMs - (tNow - tStart);
        if (tLeft < tDeadline - tNow)
            tDeadline = tNow + tLeft;
    }
    for (const MeterChannel& channel : channels)
        if (!channel.bSilent)
            tDeadline = std::min(tDeadline, channel.tLastFrame + TIMEOUT_MS);
    if (settings.intervall > 0 && bGridStarted)
        tDeadline = std::min(tDeadline, tNextLine);
    return std::max(tDeadline, tNow + 1);
}

// A frame matters at once when a line may follow it, when its meter's
// reading holds the lines up, and when its meter was reported silent. With
// -i 0 a line follows when every sending meter has a new frame, or when a
// meter's frame would replace one not yet shown: until then the frames of
// many meters need not wake the loop one by one.
WakeWishes MeasureLoop::wishes() const
{
    WakeWishes wishes;
    wishes.bEveryFrame = settings.intervall <= 0;
    for (const MeterChannel& channel : channels) {
        WakeWishes::Wake wake = WakeWishes::ON_FRAME;
        std::size_t nRoom = 0;
        if (!channel.bStale && !channel.bSilent) {
            if (!wishes.bEveryFrame && bGridStarted) {
                wake = WakeWishes::NOT;
            } else if (wishes.bEveryFrame && !settings.bChangeOnly) {
                // Until a frame would make a line due before its turn.
                const std::size_t nUnshown = channel.bFresh + channel.waiting.size();
                nRoom = unshownAllowed(channel) - std::min(nUnshown, unshownAllowed(channel));
                if (!channel.bFresh)
                    wake = WakeWishes::WITH_ALL;
            }
        }
        wishes.channels.push_back(wake);
        wishes.room.push_back(nRoom);
    }
    if (!wishes.bEveryFrame && bGridStarted) {
        wishes.tGrid = tNextLine;
        wishes.tStep = static_cast<Millis>(settings.intervall) * 1000;
    }
    return wishes;
}

// The program stood still (Ctrl+Z and fg, or a machine that held it up):
// neither the time-out nor a meter's silence may count that time, and what
// was captured before it is old.
void MeasureLoop::resume(Millis tNow, std::vector<Arrival>& arrivals)
{
    tTimeout = tNow + TIMEOUT_MS;
    for (MeterChannel& channel : channels) {
        channel.tLastFrame = tNow;
        channel.bFresh = false;
        channel.bStale = true;
        channel.waiting.clear();
    }
    held.clear();
    const auto isOld = [tNow](const Arrival& a) { return a.tArrival < tNow - STALL_MS; };
    arrivals.erase(std::remove_if(arrivals.begin(), arrivals.end(), isOld), arrivals.end());
}

void MeasureLoop::sayLost(const std::vector<std::size_t>& lost, LineWriter& writer)
{
    for (std::size_t i = 0; i < lost.size() && i < channels.size(); ++i) {
        if (lost[i] == 0)
            continue;
        writer.say("COM" + std::to_string(channels[i].pMeter->getPort()) + ": " +
                   std::to_string(lost[i]) +
                   " Messwerte verloren, die Ausgabe hielt die Messung zu lange auf.");
    }
}

// What a frame tells at once, before any line: its meter is sending.
void MeasureLoop::receive(const std::vector<Arrival>& arrivals, LineWriter& writer)
{
    for (const Arrival& arrival : arrivals) {
        MeterChannel& channel = channels[arrival.iChannel];
        channel.tLastFrame = std::max(channel.tLastFrame, arrival.tArrival);
        tTimeout = std::max(tTimeout, arrival.tArrival + TIMEOUT_MS);
        if (!pBoard)
            tallied[arrival.iChannel].add(arrival.reading, arrival.nSpoilt);
        if (channel.bSilent) {
            channel.bSilent = false;
            channel.tSilentTotal += arrival.tArrival - channel.tSilentSince;
            writer.say("COM" + std::to_string(channel.pMeter->getPort()) +
                       ": Messdaten kommen wieder.");
        }
        held.push_back(arrival);
    }
}

// A meter whose reading is stale and that is sending holds every line up
// until its next frame.
bool MeasureLoop::heldByStale() const
{
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const MeterChannel& channel = channels[i];
        if (!channel.bStale || channel.bSilent)
            continue;
        const bool bComing = std::any_of(held.begin(), held.end(),
                                         [i](const Arrival& a) { return a.iChannel == i; });
        if (!bComing)
            return true;
    }
    return false;
}

void MeasureLoop::applyHeld(LineWriter& writer)
{
    if (held.empty() || heldByStale())
        return;
    // Places of the grid that passed while meters were stale had no line,
    // and get none now.
    const bool bWasStale = std::any_of(channels.begin(), channels.end(),
                                       [](const MeterChannel& channel) { return channel.bStale; });
    // A stale meter shows its next frame at once: the lines of the frames
    // before it then show that, not the reading from before.
    for (std::size_t i = 0; i < channels.size(); ++i) {
        MeterChannel& channel = channels[i];
        if (!channel.bStale)
            continue;
        const auto it = std::find_if(held.begin(), held.end(),
                                     [i](const Arrival& a) { return a.iChannel == i; });
        if (it != held.end())
            channel.pMeter->setReading(it->reading);
        channel.bStale = false;
    }
    std::vector<Arrival> toApply;
    toApply.swap(held);
    for (const Arrival& arrival : toApply) {
        if (settings.intervall > 0 && !bWasStale)
            catchUpGrid(arrival.tArrival, writer);
        apply(arrival, writer);
    }
}

// The lines of the grid up to tUntil that are still owed, each with what
// had come by its moment: a loop held up by a slow output writes them late,
// but writes them.
void MeasureLoop::catchUpGrid(Millis tUntil, LineWriter& writer)
{
    while (bGridStarted && tNextLine < tUntil && !limitReached(tNextLine))
        gridTick(tNextLine, writer);
}

void MeasureLoop::apply(const Arrival& arrival, LineWriter& writer)
{
    MeterChannel& channel = channels[arrival.iChannel];
    const bool bEveryFrame = settings.intervall <= 0;
    if (bEveryFrame && !settings.bChangeOnly) {
        applyEveryFrame(channel, arrival, writer);
        return;
    }
    channel.pMeter->setReading(arrival.reading);
    channel.bFresh = true;
    if (settings.bChangeOnly && bEveryFrame) {
        const Shown reading = shownOf(*channel.pMeter);
        if (reading != channel.oldValue) {
            channel.oldValue = reading;
            writeLine(arrival.tArrival, writer);
        }
    }
}

// With -i 0: a frame that would replace one no line has shown yet makes a
// line due first, unless its meter's frames come several at once; those
// wait their turn, one a line, so that they cost the lines of their own
// number and not one beside each frame of the others.
void MeasureLoop::applyEveryFrame(MeterChannel& channel, const Arrival& arrival,
                                  LineWriter& writer)
{
    if (arrival.tArrival == channel.tTogether) {
        ++channel.nTogether;
    } else {
        channel.nTogetherBefore = std::max<std::size_t>(channel.nTogether, 1);
        channel.nTogether = 1;
        channel.tTogether = arrival.tArrival;
    }
    while (channel.bFresh && !countReached() &&
           1 + channel.waiting.size() >= unshownAllowed(channel))
        writeLine(arrival.tArrival, writer);
    if (channel.bFresh) {
        channel.waiting.push_back(arrival.reading);
    } else {
        channel.pMeter->setReading(arrival.reading);
        channel.bFresh = true;
    }
    while (allSendingFresh() && !countReached())
        writeLine(arrival.tArrival, writer);
}

// The frames of a meter that may wait unshown: one while they come one at
// a time, as many as came at once the last two times otherwise, so that
// none waits for longer than until its meter's next ones come.
std::size_t MeasureLoop::unshownAllowed(const MeterChannel& channel)
{
    return std::max(channel.nTogether, channel.nTogetherBefore);
}

bool MeasureLoop::allSendingFresh() const
{
    return std::all_of(channels.begin(), channels.end(), [](const MeterChannel& channel) {
        return channel.bFresh || channel.bSilent;
    });
}

void MeasureLoop::gridTick(Millis tNow, LineWriter& writer)
{
    if (tNow < tNextLine)
        return;
    const Millis tInterval = static_cast<Millis>(settings.intervall) * 1000;
    // Until the first line the grid has no place yet: any frame may start it.
    if (heldByStale()) {
        while (bGridStarted && tNextLine <= tNow)
            tNextLine += tInterval;
        return;
    }
    bool bDue = false;
    for (MeterChannel& channel : channels) {
        if (!channel.bFresh)
            continue;
        channel.bFresh = false;
        if (settings.bChangeOnly) {
            const Shown reading = shownOf(*channel.pMeter);
            if (reading == channel.oldValue)
                continue;
            channel.oldValue = reading;
        }
        bDue = true;
    }
    if (!bDue) {
        while (bGridStarted && tNextLine <= tNow)
            tNextLine += tInterval;
        return;
    }
    // On the grid the line stands for its own moment, so consecutive lines
    // are exactly the interval apart, also in their seconds.
    const Millis tLine = bGridStarted && tNow - tNextLine < STALL_MS ? tNextLine : tNow;
    writeLine(tLine, writer);
    if (!bGridStarted) {
        bGridStarted = true;
        tNextLine = tLine;
    }
    while (tNextLine <= tNow)
        tNextLine += tInterval;
}

void MeasureLoop::noteSilence(Millis tNow, LineWriter& writer)
{
    for (MeterChannel& channel : channels) {
        if (channel.bSilent || tNow - channel.tLastFrame < TIMEOUT_MS)
            continue;
        channel.bSilent = true;
        channel.tSilentSince = channel.tLastFrame;
        channel.pMeter->setSilent();
        writer.say("COM" + std::to_string(channel.pMeter->getPort()) + ": seit " +
                   std::to_string(TIMEOUT_MS / 1000) +
                   " s keine Messdaten, seine Spalten bleiben leer.");
    }
}

RunSummary MeasureLoop::summary() const
{
    const Millis tNow = hooks.steady();
    const std::vector<ReadingTally> tallies = pBoard ? pBoard->tallies() : tallied;
    RunSummary summary{tNow - tStart, {}};
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const MeterChannel& channel = channels[i];
        Millis tSilent = channel.tSilentTotal;
        if (channel.bSilent)
            tSilent += tNow - channel.tSilentSince;
        summary.meters.push_back(MeterSummary{channel.pMeter->getPort(),
                                              channel.pMeter->kindText(), tallies[i], tSilent});
    }
    return summary;
}

bool MeasureLoop::limitReached(Millis tNow) const
{
    return (settings.iDurationMs > 0 && tNow - tStart >= settings.iDurationMs) || countReached();
}

bool MeasureLoop::countReached() const
{
    return settings.iCount > 0 && nLinesWritten >= settings.iCount;
}

void MeasureLoop::writeLine(Millis tLine, LineWriter& writer)
{
    // Lines due after the last one counted (a pass may catch up several
    // places of the grid) wait for no one.
    if (countReached())
        return;
    // The wall clock's time of the line's moment, read now: a clock set
    // during the run shows in #t and #d, and nowhere else.
    const LineTimes times{hooks.now() - (hooks.steady() - tLine), tLine};
    ++nLinesWritten;
    DataLine line{nLinesWritten, times.wall, tLine - tStart, meterList.begin(), meterList.end(), {}};
    if (settings.bJson) {
        line.sText = asciiJson(jsonLine(nLinesWritten, Milliseconds{times.wall},
                                        Milliseconds{tLine - tStart}, meterList.begin(),
                                        meterList.end()));
        writer.write(line);
    } else {
        RenderedLine rendered =
            renderLine(settings.sLineFormat, meterList.begin(), meterList.end(), times);
        line.sText = std::move(rendered.sText);
        writer.write(line);
        rendered.commit();
    }
    // Each meter's next frame waiting for a line of its own is the news.
    for (MeterChannel& channel : channels) {
        channel.bFresh = !channel.waiting.empty();
        if (channel.bFresh) {
            channel.pMeter->setReading(channel.waiting.front());
            channel.waiting.pop_front();
        }
    }
}
