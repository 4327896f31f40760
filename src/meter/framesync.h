#ifndef TALLYVOLT_FRAMESYNC_H
#define TALLYVOLT_FRAMESYNC_H

#include "protocol.h"

// Finds one protocol's frames in a stream of bytes, whatever comes between
// them. The bytes collected so far must always be able to begin a frame
// (the row's fits): a byte that makes them unable drops bytes from the
// front until they can again. A window of the frame's size is a frame when
// the row's valid says so; otherwise its first byte is dropped and the
// search goes on, so a frame that begins inside a spoilt one is still
// found. The frames found are the earliest-ending valid windows that do
// not overlap the frame before. Knows nothing of ports or time: the bytes
// are pushed in as they arrive, from a port or from memory.
class FrameSync {
public:
    explicit FrameSync(const Protocol& protocol) : pProtocol(&protocol) {}

    enum Step {
        SEARCHING,   // nothing kept: the byte and any before it were dropped
        COLLECTING,  // bytes of a frame begun are kept
        COMPLETE,    // the byte ended a whole frame, now in frame()
    };

    Step push(unsigned char byte);
    // The last whole frame; valid after COMPLETE until the next push.
    const unsigned char* frame() const { return bytes; }
    // The bytes of a frame begun after the last whole one.
    int collected() const { return iCollected; }
    // Forgets a frame half collected: the bytes after a gap in the stream
    // do not continue it.
    void reset();
    // Frames spoilt since the first whole one: the bytes dropped between
    // two whole frames, a frame's size of them counted as one frame and any
    // rest as one more. Bytes before the first whole frame, or after a gap
    // before the next, are where the stream was joined, and no fault.
    long spoilt() const;
    const Protocol& protocol() const { return *pProtocol; }

private:
    void dropFront();
    long framesOf(long nBytes) const;

    const Protocol* pProtocol;
    unsigned char bytes[Protocol::MAX_FRAME_SIZE] = {};
    int iCollected = 0;
    bool bInStep = false;  // a whole frame came since the start or the last gap
    long nDropped = 0;     // bytes dropped since the last whole frame
    long nSpoilt = 0;      // frames spoilt before that
};

#endif
