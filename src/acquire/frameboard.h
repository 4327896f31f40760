#ifndef TALLYVOLT_FRAMEBOARD_H
#define TALLYVOLT_FRAMEBOARD_H

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "clocks.h"
#include "protocol.h"
#include "reading.h"
#include "readingtally.h"

// One whole frame as a port's reader found it, decoded, with the kind of
// meter that sent it and when its last byte came in, on the steady clock.
struct Arrival {
    std::size_t iChannel;
    Millis tArrival;
    Reading reading;
    MeterKind kind;
    // Frames spoilt on its port since the reading began, up to this one.
    long nSpoilt = 0;
};

// What the loop asks of the readers while it waits: whether every frame is
// wanted (a line may follow each one), and for which frames it is to wake.
struct WakeWishes {
    enum Wake : char {
        NOT,        // its frames can wait until the loop wakes for another reason
        ON_FRAME,   // wake for its next frame
        // Wake once every channel so marked has a frame, or when one of them
        // has a second (with bEveryFrame): a line waits for all of them, or
        // for a frame that would replace one no line has shown.
        WITH_ALL,
    };
    bool bEveryFrame = false;
    std::vector<char> channels;  // a Wake for each channel
    // For each channel, how many of its frames may wait before the next one
    // wakes the loop (ON_FRAME, or WITH_ALL with bEveryFrame): the loop
    // holds frames that came several at once for lines of their own. None
    // given: 0 for ON_FRAME, 1 for WITH_ALL.
    std::vector<std::size_t> room = {};
    // Without bEveryFrame: the next line of the grid and the grid's step.
    // A channel then keeps its newest frame before each line, so that a
    // loop held up by a slow output can still write the lines of the
    // grid that passed meanwhile. A step of 0: only the newest frame.
    Millis tGrid = 0;
    Millis tStep = 0;
};

// The frames on their way from the ports' readers, each in its own thread,
// to the loop. A reader posts and goes back to its port at once; the loop
// takes them when it wakes, which a post brings about only when the loop
// asked for it. So a meter that sends while nothing is due costs the loop
// nothing.
class FrameBoard {
public:
    // Holds this many frames of a channel that the loop has not taken yet
    // when it wants every frame: half a minute at the line's limit. A
    // loop held up longer than that loses the oldest, which are counted.
    static constexpr std::size_t MAX_WAITING = 512;

    FrameBoard(std::size_t nChannels, std::function<void()> wake);

    // Reader side.
    void post(const Arrival& arrival);
    // Several at once, with one wake at most. Also empty: a reader that
    // passes by says it is running.
    void post(const std::vector<Arrival>& arrivals);
    // The program stood still, as a reader saw on its clock: the frames
    // waiting are from before, and go. Wakes the loop.
    void noteStop();

    // Loop side. Without bEveryFrame only a channel's newest frame is kept.
    // Frames already waiting that the wishes wake for wake the loop at once.
    void wish(const WakeWishes& wishes);
    // The frames posted since the last call, oldest first.
    std::vector<Arrival> take();
    // True once after noteStop.
    bool takeStopped();
    // For each channel, the frames let go since the last call because
    // MAX_WAITING were waiting; empty when none were.
    std::vector<std::size_t> takeLost();
    // Waits, at most iTimeoutMs, until a reader passes by or a stop is
    // noted: after that a stop the readers have seen is known.
    void awaitReaders(int iTimeoutMs);
    // Every frame posted so far on each channel, also those a newer one
    // replaced before the loop took them.
    std::vector<ReadingTally> tallies();

private:
    // Whether an arrival, just queued, is one the loop wants to wake for;
    // bFirst: no frame of its channel was waiting before it; nWaiting: its
    // channel's frames waiting with it.
    bool wakesFor(std::size_t iChannel, bool bFirst, std::size_t nWaiting);
    std::size_t roomOf(std::size_t iChannel) const;
    // Without bEveryFrame: whether a frame that arrived at tLater stands
    // for the same line of the grid as one that arrived at tEarlier.
    bool sameLine(Millis tEarlier, Millis tLater) const;

    std::mutex mutex;
    std::condition_variable passed;
    std::size_t nAllMissing = 0;  // WITH_ALL channels without a frame waiting
    std::vector<std::deque<Arrival>> waiting;
    std::vector<std::size_t> lost;
    bool bAnyLost = false;
    bool bStopped = false;
    unsigned long long iPasses = 0;
    std::vector<ReadingTally> tallied;
    WakeWishes wishes;
    std::function<void()> wake;
};

#endif
