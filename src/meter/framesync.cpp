#include "framesync.h"

#include <cstring>

FrameSync::Step FrameSync::push(unsigned char byte)
{
    const int iSize = pProtocol->iFrameSize;
    bytes[iCollected++] = byte;
    for (;;) {
        if (iCollected == iSize) {
            if (pProtocol->valid(bytes)) {
                iCollected = 0;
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

void FrameSync::dropFront()
{
    --iCollected;
    std::memmove(bytes, bytes + 1, static_cast<std::size_t>(iCollected));
}
