#ifndef TALLYVOLT_FRAMESYNC_H
#define TALLYVOLT_FRAMESYNC_H

// Finds the meter's 14-byte frames in a stream of bytes, whatever comes
// between them. Byte n of a frame (counted from 1) carries n in its high
// nibble, so a frame starts at a byte 0x10..0x1F and every byte after it
// must carry the next number; a lost, doubled or foreign byte spoils the
// frame. Knows nothing of ports or time: the bytes are pushed in as they
// arrive, from a port or from memory.
class FrameSync {
public:
    static constexpr int FRAME_SIZE = 14;
    // A line that chatters without any frame start would be searched for
    // ever; after this many dropped bytes push() says so once.
    static constexpr int MAX_DROPPED = 64;

    enum Step {
        SEARCHING,  // no frame start yet; the byte was dropped
        COLLECTING, // the byte belongs to the frame being collected
        COMPLETE,   // the byte ended a whole frame, now in frame()
        SPOILT,     // the byte broke the frame off
        GAVE_UP,    // MAX_DROPPED bytes in a row without a frame start
    };

    Step push(unsigned char byte);
    // The last whole frame; valid after COMPLETE until the next push.
    const unsigned char* frame() const { return bytes; }
    // The bytes of the attempt so far, and how many.
    int collected() const { return iCollected; }
    // Forgets a frame half collected: the bytes after a gap in the stream
    // do not continue it.
    void reset();

    static bool inPlace(unsigned char byte, int iPosition) { return (byte >> 4) == iPosition; }

private:
    unsigned char bytes[FRAME_SIZE] = {};
    int iCollected = 0;
    int iDropped = 0;
};

#endif
