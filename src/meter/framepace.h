#ifndef TALLYVOLT_FRAMEPACE_H
#define TALLYVOLT_FRAMEPACE_H

// When to read a meter's port so that each frame is taken in one read,
// soon after its last byte, and the reader wakes about once a frame.
//
// A terminal wakes whoever waits on it for every byte that comes, whatever
// it is asked to wait for, so waiting on a port costs up to 14 wake-ups a
// frame. But a meter sends at a steady pace: its frames follow each other
// at a fixed period, and a frame's bytes at the line's rate. Once that
// pace is known, the port is read at the moment the next frame must be
// whole, without waiting on it at all.
//
// The pace is learnt from bytes whose arrival was seen as it happened: a
// wait that ended with one new byte says when that byte came, and so when
// its frame ends. Two such moments some frames apart give the period, the
// more exactly the more frames lie between them. A read that finds a
// frame not yet whole waits for its last bytes, which give its end anew;
// one that finds nothing, or more than one frame, makes the pace be learnt
// anew. And every few frames one frame is read a little early on purpose
// and its last byte waited for, so that an error of the period cannot add
// up over a long run. A meter that speeds up sends a frame or
// two before they are foretold, which are read at most a period late; a
// meter's pace comes from its oscillator, which changes it by a little
// only slowly, and the checks follow that.
//
// Knows nothing of ports or clocks: the reader says what each read found.

using Micros = long long;

class FramePace {
public:
    // The pace when none is given: 14-byte frames at 2400 baud, with a
    // start and a stop bit a byte taking 1/240 s.
    static constexpr double BYTE_US = 1e6 / 240;
    static constexpr int FRAME_SIZE = 14;
    // How long after its predicted end a frame is read: what the wait for
    // a moment may come back early or late by, and a meter's jitter.
    static constexpr Micros MARGIN_US = 200;
    // The end of a frame is seen again after twice as many frames as lay
    // between the last two ends seen, up to this many: an error of the
    // period shrinks with the frames it was learnt over, and so what it
    // adds up to between two checks stays small.
    static constexpr long long MAX_CHECK_SPAN = 64;

    // What a byte takes on the meter's line, and its frames' size: the
    // protocol's row says.
    explicit FramePace(double dByteUs = BYTE_US, int iFrameSize = FRAME_SIZE)
        : dByteUs(dByteUs), iFrameSize(iFrameSize)
    {
    }

    struct Next {
        bool bWaitForByte; // wait on the port for its next byte
        Micros tRead;      // else read it at this moment
    };

    // What a read at tNow found: iNew bytes, iCompleted whole frames among
    // them, iCollected bytes of a frame begun after them. bWoken: the read
    // followed a wait on this port that its bytes ended.
    Next afterRead(Micros tNow, int iNew, int iCompleted, int iCollected, bool bWoken);
    // The stream was broken off (bytes thrown away, the line opened anew):
    // nothing learnt of it holds.
    void reset() { *this = FramePace(dByteUs, iFrameSize); }

private:
    void anchor(Micros tEnd, long long iFrame);
    void losePace();
    Micros bytesTime(int iBytes) const;

    double dByteUs;
    int iFrameSize;
    long long iFrames = 0;   // frames completed so far
    Micros tPeriod = 0;      // between frame ends; 0: not known
    Micros tAnchorEnd = 0;   // the end of frame iAnchorFrame, as seen
    long long iAnchorFrame = -1; // -1: no end seen since the pace broke off
    long long iCheckSpan = 1;    // frames from one end seen to the next check
    Micros tPredictedEnd = 0; // of the frame begun or next to come; 0: none
    bool bSeeEnd = false;    // the next frame's end is to be seen, not foretold
};

#endif
