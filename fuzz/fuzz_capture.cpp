// Frame capture over an arbitrary byte stream.
//
// Input: one byte that sets how many bytes each read of the port takes
// (1 to 32), then the stream the line delivers. The meter captures until
// the stream is used up. Every frame it reports must be the last 14 bytes
// taken from the port, each carrying its position, decoded as the same frame given
// whole; and no capture may take more bytes than the bound of the start
// search allows.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "comport.h"
#include "dt9062.h"
#include "memoryline.h"

namespace {

void check(bool bHolds)
{
    if (!bHolds)
        std::abort();
}

// Bytes 1 to 14 of a frame, each with its position in its high nibble.
bool wholeFrameAt(const unsigned char* p)
{
    for (int i = 0; i < Dt9062::FRAME_SIZE; ++i) {
        if ((p[i] >> 4) != i + 1)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const unsigned char* pStream = data + 1;
    feedMemoryLine(pStream, size - 1, data[0] % 32 + 1);
    ComPort port;
    port.open(1);
    port.init(2400, 8, 0, 0);
    Dt9062 meter;
    meter.connect(port);

    std::size_t iUsed = 0;
    for (;;) {
        bool bCaptured = meter.measure();
        // What readByte has handed out, not what waits in the port.
        std::size_t iNowUsed = memoryLineTaken() - static_cast<std::size_t>(port.queued());
        if (bCaptured) {
            // Beyond the first frame it only goes through what the port has
            // taken in already.
            check(iNowUsed - iUsed <=
                  Dt9062::MAX_DROPPED + Dt9062::FRAME_SIZE + ComPort::RECEIVE_SIZE);
            // It shows the newest whole frame among the bytes it went
            // through; the first of them may have broken off the call before.
            const std::size_t iFrom = iUsed > 0 ? iUsed - 1 : 0;
            std::size_t iNewest = iNowUsed;
            for (std::size_t i = iFrom; i + Dt9062::FRAME_SIZE <= iNowUsed; ++i) {
                if (wholeFrameAt(pStream + i))
                    iNewest = i;
            }
            check(iNewest != iNowUsed);
            Dt9062 whole;
            check(whole.setFrame(pStream + iNewest));
            double dShown = meter.value();
            double dWhole = whole.value();
            check(std::memcmp(&dShown, &dWhole, sizeof dShown) == 0);
            check(std::strcmp(meter.unit(), whole.unit()) == 0);
            check(std::strcmp(meter.current(), whole.current()) == 0);
            check(std::strcmp(meter.info(), whole.info()) == 0);
        } else {
            check(iNowUsed - iUsed <= Dt9062::MAX_DROPPED + Dt9062::FRAME_SIZE);
            if (iNowUsed == iUsed)
                break;  // the line is silent
        }
        iUsed = iNowUsed;
    }
    port.close();
    return 0;
}
