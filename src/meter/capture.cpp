#include "capture.h"

#include <algorithm>

FrameCapture::FrameCapture(const std::vector<MeterKind>& kinds) : found(kinds.front())
{
    for (const MeterKind& kind : kinds)
        candidates.push_back({kind, FrameSync(*kind.pProtocol)});
}

bool FrameCapture::push(unsigned char byte)
{
    for (Candidate& candidate : candidates) {
        if (candidate.sync.push(byte) != FrameSync::COMPLETE)
            continue;
        found = candidate.kind;
        last = readingOf(found, candidate.sync.frame());
        if (candidates.size() > 1) {
            // Bytes that two kinds both take are rare, but a port carries one.
            const Candidate chosen = candidate;
            candidates.assign(1, chosen);
        }
        return true;
    }
    return false;
}

int FrameCapture::collected() const
{
    int iMost = 0;
    for (const Candidate& candidate : candidates)
        iMost = std::max(iMost, candidate.sync.collected());
    return iMost;
}

long FrameCapture::spoilt() const
{
    // Until a kind is found no finder is in step, so all say 0.
    long nMost = 0;
    for (const Candidate& candidate : candidates)
        nMost = std::max(nMost, candidate.sync.spoilt());
    return nMost;
}

void FrameCapture::reset()
{
    for (Candidate& candidate : candidates)
        candidate.sync.reset();
}
