#ifndef TALLYVOLT_FRAMEPACE_H
#define TALLYVOLT_FRAMEPACE_H

// When to read a meter's port so that each frame is taken in one read,
// soon after it is whole, and the reader wakes about once a frame,
// however the bytes reach the port.
//
// Bytes come in three ways. A UART hands on each byte as the line brings
// it; a USB adapter hands on pieces when its latency timer runs out; a
// network serial server or a buffering adapter whole frames, or several
// at once, often not on time. A terminal wakes whoever waits on it for
// every piece, whatever it is asked to wait for.
//
// Frames that come whole are simply waited for: each wakes the reader
// once, and the reader may let it wait for its next look on a grid when
// many ports keep it busy (FramePace::WAIT). Nothing can be foretold of
// them, nor need be.
//
// Frames that come in pieces are read at the moment the next one must be
// whole, without waiting on the port at all. A meter sends at a steady
// pace: its frames follow each other at a fixed period, and a frame's
// bytes at the line's rate. The pace is learnt from bytes whose arrival
// was seen as it happened: a wait that ended the moment they came says
// when the frame they end ended (the bytes after its end took the line
// their time), and a single byte that came says when its frame will end.
// Two such ends some frames apart give the period, the more exactly the
// more frames lie between them. A frame found not yet whole at its moment
// (a piece still on its way, a meter a little late) is read when the
// rest can be there, or when the reader next finds bytes on the port;
// the pace holds. Every few frames one frame's end is seen again, so that
// an error of the period cannot add up over a long run; a meter that
// speeds up sends a frame or two before they are foretold, and its pace
// is learnt anew.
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

    // How the read came about.
    enum Look : char {
        AT_MOMENT,  // at the moment the last Next asked for
        SEEN,       // a wait on the port that its bytes ended: the newest came just now
        FOUND,      // a wait on the port, its bytes found at the reader's next look
    };
    enum Wait : char {
        READ_AT,  // read the port at tRead
        SEE,      // wait on the port, and wake the moment bytes come
        WAIT,     // wait on the port; its bytes may wait for the reader's next look
    };
    struct Next {
        Wait wait;
        Micros tRead;  // for READ_AT
    };

    // What a read at tNow found: iNew bytes, iCompleted whole frames among
    // them, iCollected bytes of a frame begun after them.
    Next afterRead(Micros tNow, Look look, int iNew, int iCompleted, int iCollected);
    // The stream was broken off (bytes thrown away, the line opened anew):
    // nothing learnt of it holds.
    void reset() { *this = FramePace(dByteUs, iFrameSize); }

    // Whether its frames come whole, so that it is only waited for.
    bool comesWhole() const { return bWhole; }
    // The period learnt; 0 while none is.
    Micros period() const { return tPeriod; }

private:
    void afterFrames(Micros tNow, Look look, int iCompleted, int iCollected);
    Next next(Micros tNow, Look look, int iNew, int iCompleted, int iCollected);
    Next missed(Micros tNow, Look look);
    void anchor(Micros tEnd, long long iFrame);
    void losePace();
    Micros bytesTime(int iBytes) const;
    bool mustSee() const { return tPeriod == 0 || bSeeEnd; }

    double dByteUs;
    int iFrameSize;
    bool bWhole = false;     // its frames come whole after a wait
    bool bPieces = false;    // its bytes come several at once
    int iCollectedBefore = 0; // of a frame begun, after the read before
    long long iFrames = 0;   // frames completed so far
    Micros tPeriod = 0;      // between frame ends; 0: not known
    Micros tAnchorEnd = 0;   // the end of frame iAnchorFrame, as seen
    long long iAnchorFrame = -1; // -1: no end seen since the pace broke off
    long long iCheckSpan = 1;    // frames from one end seen to the next check
    Micros tPredictedEnd = 0; // of the frame begun or next to come; 0: none
    Micros tNotWholeAt = 0;  // a read found that frame not yet whole then
    bool bSeeEnd = false;    // the next frame's end is to be seen, not foretold
    bool bAtPrediction = false; // the read asked for is at a frame's foretold end
    int nMissed = 0;         // frames running not there at their foretold end
};

#endif
