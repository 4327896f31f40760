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
        check(iNowUsed - iUsed <= Dt9062::MAX_DROPPED + Dt9062::FRAME_SIZE);
        if (bCaptured) {
            // The frame's first byte may have broken off the attempt before.
            check(iNowUsed >= Dt9062::FRAME_SIZE && iNowUsed - iUsed >= Dt9062::FRAME_SIZE - 1);
            Dt9062 whole;
            check(whole.setFrame(pStream + iNowUsed - Dt9062::FRAME_SIZE));
            double dShown = meter.value();
            double dWhole = whole.value();
            check(std::memcmp(&dShown, &dWhole, sizeof dShown) == 0);
            check(std::strcmp(meter.unit(), whole.unit()) == 0);
            check(std::strcmp(meter.current(), whole.current()) == 0);
            check(std::strcmp(meter.info(), whole.info()) == 0);
        } else if (iNowUsed == iUsed) {
            break;  // the line is silent
        }
        iUsed = iNowUsed;
    }
    port.close();
    return 0;
}
