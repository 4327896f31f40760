#ifndef TALLYVOLT_MEASURELOOP_H
#define TALLYVOLT_MEASURELOOP_H

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "clocks.h"
#include "consolesink.h"
#include "meter.h"
#include "frameboard.h"
#include "linetemplate.h"
#include "linewriter.h"
#include "logfile.h"
#include "runsettings.h"
#include "runsummary.h"

// What the loop asks of the world; tests replace them to run without
// ports, keyboard or waiting.
struct LoopHooks {
    LoopHooks();
    // The wall clock: what #t and #d read in data lines.
    ClockFn now;
    // The clock of the frames' arrival, the lines' grid, the time-out and #e.
    ClockFn steady;
    // Asked whenever the loop wakes: a waiting key or a stop signal.
    std::function<bool()> stopRequested;
    // True once after the process stood still and has gone on: stopped
    // and continued (Ctrl+Z, fg), or held up with the whole machine, as
    // the ports' readers see on their clock. Not a loop held up by a slow
    // output: the frames of that time are still to be written.
    std::function<bool()> resumed;
    // The frames of each channel that were let go unwritten since the last
    // call, because the loop was held up for longer than the readers'
    // queue holds; empty when none. Unset: none ever.
    std::function<std::vector<std::size_t>()> lost;
    // Where the console's thread writes.
    std::shared_ptr<ConsoleSink> console;
    // Waits until tDeadline on the steady clock, or less when a frame the
    // wishes name, a key or a signal comes, and returns the frames that
    // arrived since the last call, oldest first. Empty: the ports' readers
    // are started by run() and waited on.
    std::function<std::vector<Arrival>(Millis tDeadline, const WakeWishes& wishes)> wait;
};

// The working phase of a run. Construction is the set-up (start time of
// every meter, no previous values); run() writes data lines from the frames
// the ports' readers hand over until a stop is requested. run() raises
// ERR_TIMEOUT when no meter delivered for more than 5 seconds, and the
// template's AppTextError at the first due line it cannot expand.
//
// When a line is due: with an interval of 0 or less, as soon as every meter
// that is sending has a new frame since the last line, or when a meter's
// next frame would replace one that no line has shown yet; so every frame
// of every meter is in a line, and a slow meter's value is repeated beside
// a fast one's. Frames of a meter that come several at once (from a network
// serial server, a buffering adapter) wait for lines of their own, one a
// line, rather than each making one due beside the others' old values. With an interval of N seconds, on a grid of N seconds from
// the first line, with every meter's newest value, when some meter has sent
// since the line before. In change-only mode a line needs a changed
// reading. No line carries a value from before the start or from before a
// stop of the program: until every meter that sends has sent anew, lines
// wait.
//
// A loop held up by an output that takes its time (a log on a network
// share, a pipe whose reader pauses) loses no frame: the readers' queue
// keeps them, up to FrameBoard::MAX_WAITING a meter (on the grid: a frame
// for each line), and the lines follow once the output takes them again.
// Frames beyond that are counted and said on the error stream.
//
// A meter that has sent nothing for 5 seconds keeps its place in the lines,
// as the columns of the log must stay, but with its reading left out (the
// Meter is marked silent) until it sends again: an old reading under a new
// time would be made up. The error stream says so, and says it again when
// the meter sends once more.
class MeasureLoop {
public:
    static constexpr Millis TIMEOUT_MS = 5000;
    static constexpr double NO_VALUE = -10000.0;  // the display cannot show it
    // A line of the grid this much later than its place stands for its own
    // moment; a wait back this much later than asked has the readers say
    // whether the program stood still.
    static constexpr Millis STALL_MS = 1000;
    // How long the readers are given to say so.
    static constexpr int READERS_WAIT_MS = 500;

    MeasureLoop(const RunSettings& settings, MeterList& meterList, LogFile& logfile,
                LoopHooks hooks = LoopHooks());

    void run();
    // What the run came to so far: for the end of the run, also after
    // run() ended by an error.
    RunSummary summary() const;
    // run() was entered: a start-up that failed before it has no summary.
    bool ran() const { return bRan; }

private:
    // What a meter showed when it last made a line due: in change-only mode
    // a new range or AC/DC is a change as much as a new number.
    struct Shown {
        double dValue = NO_VALUE;
        std::string sUnit;
        std::string sCurrent;
        std::string sDisplay;  // the letters of a display without a number
        bool operator==(const Shown& other) const;
        bool operator!=(const Shown& other) const { return !(*this == other); }
    };
    // One meter as the loop sees it: its newest reading (in the Meter) and
    // what the line rules need to know about it.
    struct MeterChannel {
        Meter* pMeter;
        Shown oldValue;
        Millis tLastFrame;     // steady clock
        bool bFresh = false;   // a frame no line has shown yet
        bool bStale = true;    // its reading is from before the start or a stop
        bool bSilent = false;  // its silence has been reported
        Millis tSilentSince = 0;  // its last frame before the silence
        Millis tSilentTotal = 0;  // of the silences that have ended
        // With -i 0: frames after the fresh one that wait for lines of their
        // own, and how many of its frames came at once, now and the time
        // before (see unshownAllowed).
        std::deque<Reading> waiting = {};
        Millis tTogether = -1;
        std::size_t nTogether = 0;
        std::size_t nTogetherBefore = 1;
    };

    void loop(LineWriter& writer);
    Millis deadline(Millis tNow) const;
    WakeWishes wishes() const;
    void resume(Millis tNow, std::vector<Arrival>& arrivals);
    void sayLost(const std::vector<std::size_t>& lost, LineWriter& writer);
    void receive(const std::vector<Arrival>& arrivals, LineWriter& writer);
    void applyHeld(LineWriter& writer);
    void apply(const Arrival& arrival, LineWriter& writer);
    void applyEveryFrame(MeterChannel& channel, const Arrival& arrival, LineWriter& writer);
    static std::size_t unshownAllowed(const MeterChannel& channel);
    void gridTick(Millis tNow, LineWriter& writer);
    void catchUpGrid(Millis tUntil, LineWriter& writer);
    void noteSilence(Millis tNow, LineWriter& writer);
    bool allSendingFresh() const;
    bool heldByStale() const;
    void writeLine(Millis tLine, LineWriter& writer);
    // The run ends by itself: --duration has run out, or --count lines are
    // written.
    bool limitReached(Millis tNow) const;
    bool countReached() const;
    static Shown shownOf(const Meter& meter);

    const RunSettings& settings;
    MeterList& meterList;
    LogFile& logfile;
    LoopHooks hooks;
    const Millis tStart;
    Millis tTimeout;
    Millis tNextLine;
    bool bGridStarted = false;
    bool bRan = false;
    long nLinesWritten = 0;
    std::vector<MeterChannel> channels;
    // Frames received and not applied yet: held while a meter's reading is
    // stale, so that no line shows it.
    std::vector<Arrival> held;
    // Between the ports' readers and the loop, while run() reads ports; it
    // stays for the summary, as it counted every frame.
    std::unique_ptr<FrameBoard> pBoard;
    // Without ports (the hooks bring the frames) the loop counts them.
    std::vector<ReadingTally> tallied;
};

#endif
