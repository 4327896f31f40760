/*
 * Hands out whole frames one call at a time; bytes behind a finished frame stay in the buffer for
 * the next call.
 */
#include "framereader.h"

#include "clocks.h"

bool FrameReader::next(Meter& meter, double dMs)
{
    const Millis tEnd = steadyClock() + static_cast<Millis>(dMs);
    for (;;) {
        while (iNext < iEnd) {
            if (capture.push(bytes[iNext++])) {
                meter.setReading(capture.reading());
                return true;
            }
        }
        // Tested only with the buffer used up, so buffered frames still come out when dMs is 0.
        if (steadyClock() >= tEnd)
            return false;
        iNext = 0;
        iEnd = port.readAvailable(bytes, sizeof bytes, 60);
        // A gap longer than the wait spoils a frame half collected.
        if (iEnd == 0)
            capture.reset();
    }
}
