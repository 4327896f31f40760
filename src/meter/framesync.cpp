/*
 * Keeps a sliding window of the newest bytes, shortened from the front until the rest can begin a
 * frame.
 */
#include "framesync.h"

#include <cstring>

FrameSync::Step FrameSync::push(unsigned char byte)
{
    const int iSize = pProtocol->iFrameSize;
    bytes[iCollected++] = byte;
    for (;;) {
        if (iCollected == iSize) {
            if (pProtocol->valid(bytes)) {
                // Only the count is cleared: the frame's bytes stay readable until the next push
                // overwrites them.
                iCollected = 0;
                nSpoilt += framesOf(nDropped);
                nDropped = 0;
                bInStep = true;
                return COMPLETE;
            }
            dropFront();
        } else if (iCollected > 0 && !pProtocol->fits(bytes, iCollected)) {
            dropFront();
        } else {
            return iCollected > 0 ? COLLECTING : SEARCHING;
        }
    }
}

void FrameSync::reset()
{
    iCollected = 0;
    // Rounded up here, so drops before the gap never share a frame with later ones.
    nSpoilt += framesOf(nDropped);
    nDropped = 0;
    bInStep = false;
}

long FrameSync::spoilt() const
{
    return nSpoilt + framesOf(nDropped);
}

long FrameSync::framesOf(long nBytes) const
{
    const long iSize = pProtocol->iFrameSize;
    // Rounds up: at 14 bytes a frame, 0 gives 0, 14 gives 1, 15 gives 2.
    return (nBytes + iSize - 1) / iSize;
}

void FrameSync::dropFront()
{
    if (bInStep)
        ++nDropped;
    --iCollected;
    std::memmove(bytes, bytes + 1, static_cast<std::size_t>(iCollected));
}
