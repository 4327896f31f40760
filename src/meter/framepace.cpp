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
    nMissed = 0;
    tPeriod = 0;
    tPredictedEnd = 0;
    tNotWholeAt = 0;
    iAnchorFrame = -1;
    iCheckSpan = 1;
}

FramePace::Next FramePace::afterRead(Micros tNow, Look look, int iNew, int iCompleted,
                                     int iCollected)
{
    // What a wait on the port brought tells how its bytes come: a frame
    // begun and not whole, in pieces; frames whole from their first byte
    // on, whole.
    if (look != AT_MOMENT) {
        if (iCollected > 0) {
            bWhole = false;
        } else if (iCompleted > 0 && iCollectedBefore == 0 &&
                   iNew >= iCompleted * iFrameSize && !bWhole) {
            losePace();
            bWhole = true;
        }
    }
    iCollectedBefore = iCollected;
    // Bytes seen as they came, several at once or one: pieces or bytes. A
    // piece may be a single byte where the line falls quiet, at a frame's
    // end; a wake-up late by a little may find two bytes.
    if (look == SEEN && iNew >= 3)
        bPieces = true;
    else if (look == SEEN && iNew == 1 && iCompleted == 0)
        bPieces = false;
    if (bWhole) {
        iFrames += iCompleted;
        return {WAIT, 0};
    }
    if (iCompleted > 0)
        afterFrames(tNow, look, iCompleted, iCollected);
    return next(tNow, look, iNew, iCompleted, iCollected);
}

void FramePace::afterFrames(Micros tNow, Look look, int iCompleted, int iCollected)
{
    iFrames += iCompleted;
    // The bytes after the frame's end took the line their time: it was
    // whole by then at the latest.
    const Micros tLatest = tNow - bytesTime(iCollected);
    Micros tEnd = tLatest;
    if (look == SEEN) {
        // They came just now, and so its end as far as the line can tell.
        anchor(tEnd, iFrames - 1);
    } else if (look == AT_MOMENT && iCompleted > 1) {
        // More than one whole since the read before: frames come sooner
        // than foretold.
        losePace();
    } else if (tPredictedEnd != 0 && tNotWholeAt - tPredictedEnd > tPeriod) {
        // Far later than foretold: the meter paused. Its period holds;
        // where its frames end is to be seen anew.
        iAnchorFrame = -1;
        bSeeEnd = true;
    } else if (tPredictedEnd != 0) {
        // As foretold, as far as this read can tell. A frame found not
        // whole a little later says nothing of the line: a piece that
        // carries its end may be on its way still.
        tEnd = std::min(tPredictedEnd, tLatest);
    }
    tPredictedEnd = tPeriod != 0 ? tEnd + tPeriod : 0;
    tNotWholeAt = iCollected > 0 ? tNow : 0;
    if (iFrames - iAnchorFrame >= iCheckSpan)
        bSeeEnd = true;
}

FramePace::Next FramePace::next(Micros tNow, Look look, int iNew, int iCompleted, int iCollected)
{
    const bool bWasAtPrediction = bAtPrediction;
    bAtPrediction = false;
    if (look == AT_MOMENT && bWasAtPrediction && iCompleted > 0)
        nMissed = 0;
    const Next see{SEE, 0};
    const Next wait{WAIT, 0};
    if (iCollected > 0) {
        const int iMissing = iFrameSize - iCollected;
        if (look == SEEN && iNew == 1) {
            // A single byte, just come: its frame ends once the rest has
            // taken the line its time.
            tPredictedEnd = tNow + bytesTime(iMissing);
            anchor(tPredictedEnd, iFrames);
            if (iMissing == 1)
                return see;
            return {READ_AT, tPredictedEnd + MARGIN_US};
        }
        tNotWholeAt = tNow;
        // As foretold, if the rest can come by then: read at its moment,
        // or, to see its end, a little before. Bytes that came in pieces
        // may have waited for their piece, and pieces for the adapter or
        // the network: what is here tells nothing of when the rest is due.
        if (tPredictedEnd != 0 && (bPieces || tPredictedEnd >= tNow + bytesTime(iMissing - 1))) {
            const Micros tRead = bSeeEnd ? tPredictedEnd - bytesTime(1) / 2 : tPredictedEnd + MARGIN_US;
            if (tRead > tNow) {
                bAtPrediction = !bSeeEnd;
                return {READ_AT, tRead};
            }
        }
        if (mustSee()) {
            // Its last bytes are waited for: bytes that come one by one
            // once the ones before them can be there, a piece as it comes.
            if (iMissing <= 2 || iNew == 0 || bPieces)
                return see;
            return {READ_AT, tNow + bytesTime(iMissing - 2)};
        }
        // Later than foretold: the rest is read once the bytes before the
        // last can be there, and the last one, or a piece, when the reader
        // finds it.
        if (iNew == 0 || bPieces || iMissing == 1)
            return wait;
        return {READ_AT, tNow + bytesTime(iMissing - 1) + MARGIN_US};
    }
    if (iCompleted == 0)
        return missed(tNow, look);
    if (tPeriod == 0)
        return see;
    // Half a byte before its end the last byte is still on its way.
    const Micros tRead = bSeeEnd ? tPredictedEnd - bytesTime(1) / 2 : tPredictedEnd + MARGIN_US;
    if (tRead <= tNow)
        return missed(tNow, look);  // read past the next frame's end, and none of it here
    bAtPrediction = !bSeeEnd;
    return {READ_AT, tRead};
}

// Nothing where a frame was due: the meter is late, paused, or slower than
// foretold. Once is taken for late; twice running, the pace is learnt anew.
FramePace::Next FramePace::missed(Micros tNow, Look look)
{
    tNotWholeAt = tNow;
    if (look == AT_MOMENT && tPeriod != 0 && !bSeeEnd && ++nMissed >= 2)
        losePace();
    return {mustSee() ? SEE : WAIT, 0};
}
