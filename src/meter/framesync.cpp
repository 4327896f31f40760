#include "framesync.h"

FrameSync::Step FrameSync::push(unsigned char byte)
{
    if (iCollected > 0) {
        if (byte != 0 && inPlace(byte, iCollected + 1)) {
            bytes[iCollected++] = byte;
            if (iCollected < FRAME_SIZE)
                return COLLECTING;
            iCollected = 0;
            return COMPLETE;
        }
        // A frame start that broke the frame off (a frame cut short, byte 1
        // sent twice) begins the next one, so that the whole frame it
        // starts is not lost too.
        iCollected = 0;
        iDropped = 0;
        if (inPlace(byte, 1)) {
            bytes[0] = byte;
            iCollected = 1;
        }
        return SPOILT;
    }
    if (inPlace(byte, 1)) {
        bytes[0] = byte;
        iCollected = 1;
        iDropped = 0;
        return COLLECTING;
    }
    if (++iDropped < MAX_DROPPED)
        return SEARCHING;
    iDropped = 0;
    return GAVE_UP;
}

void FrameSync::reset()
{
    iCollected = 0;
    iDropped = 0;
}
