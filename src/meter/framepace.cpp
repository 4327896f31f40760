#include "framepace.h"

#include <algorithm>
#include <cmath>

Micros FramePace::bytesTime(int iBytes) const
{
    return std::llround(iBytes * dByteUs);
}

// Two ends seen some frames apart give the period; ends of one frame seen
// twice give nothing new. A period shorter than a frame takes cannot be:
// the count of frames between the two ends was wrong (a foreign byte that
// looked like a frame's), and the period is learnt anew.
void FramePace::anchor(Micros tEnd, long long iFrame)
{
    if (iAnchorFrame >= 0 && iFrame > iAnchorFrame) {
        const long long iSpan = iFrame - iAnchorFrame;
        const Micros tEach = (tEnd - tAnchorEnd) / iSpan;
        tPeriod = tEach >= bytesTime(iFrameSize - 1) ? tEach : 0;
        iCheckSpan = tPeriod != 0 ? std::min(2 * iSpan, MAX_CHECK_SPAN) : 1;
    }
    if (iFrame >= iAnchorFrame) {
        tAnchorEnd = tEnd;
        iAnchorFrame = iFrame;
        bSeeEnd = false;
    }
}

void FramePace::losePace()
{
    tPeriod = 0;
    tPredictedEnd = 0;
    iAnchorFrame = -1;
    iCheckSpan = 1;
}

FramePace::Next FramePace::afterRead(Micros tNow, int iNew, int iCompleted, int iCollected,
                                     bool bWoken)
{
    const Next waitForByte{true, 0};
    // A wait on the port that ended with one byte: it came just now.
    const bool bSeen = bWoken && iNew == 1;
    if (iCompleted > 0) {
        iFrames += iCompleted;
        if (!bWoken && iCompleted > 1) {
            // Frames come sooner than foretold: more than one whole since
            // the read before.
            losePace();
        } else {
            Micros tEnd = tNow;
            if (bSeen && iCollected == 0) {
                anchor(tEnd, iFrames - 1);
            } else {
                // The frame was whole by the time it was read, as early as
                // the bytes after it allow; a frame foretold ended no later
                // than foretold, as far as this read can tell.
                tEnd = tNow - bytesTime(iCollected);
                if (tPredictedEnd != 0)
                    tEnd = std::min(tEnd, tPredictedEnd);
            }
            tPredictedEnd = tPeriod != 0 ? tEnd + tPeriod : 0;
            if (iFrames - iAnchorFrame >= iCheckSpan)
                bSeeEnd = true;
        }
    } else if (iCollected == 0) {
        // Nothing where a frame was due: the meter paused or changed its
        // pace. Its next first byte is waited for.
        losePace();
        return waitForByte;
    }

    if (iCollected > 0) {
        const int iMissing = iFrameSize - iCollected;
        if (bSeen) {
            anchor(tNow + bytesTime(iMissing), iFrames);
            tPredictedEnd = tNow + bytesTime(iMissing);
            if (iMissing == 1)
                return waitForByte;
            return {false, tPredictedEnd + MARGIN_US};
        }
        const bool bFits = tPredictedEnd != 0 && tPredictedEnd >= tNow + bytesTime(iMissing - 1);
        if (bFits && !bSeeEnd)
            return {false, tPredictedEnd + MARGIN_US};
        // The frame is later than foretold, or its end is to be seen: its
        // last bytes are waited for, once the ones before them can be there.
        if (iMissing <= 2)
            return waitForByte;
        return {false, tNow + bytesTime(iMissing - 2)};
    }

    if (tPredictedEnd == 0)
        return waitForByte;
    // Half a byte before its end the last byte is still on its way.
    const Micros tRead = bSeeEnd ? tPredictedEnd - bytesTime(1) / 2 : tPredictedEnd + MARGIN_US;
    if (tRead <= tNow) {
        // Late past the next frame's end, and none of it here: the pace
        // is lost.
        losePace();
        return waitForByte;
    }
    return {false, tRead};
}
