#include "handover.h"

#include <algorithm>
#include <cmath>

void Handover::carry(std::size_t nBytes, double tFirst, double dByteSeconds)
{
    dByte = dByteSeconds;
    for (std::size_t i = 0; i < nBytes; ++i)
        bytes.push_back(Byte{tFirst + static_cast<double>(i) * dByteSeconds, i + 1 == nBytes});
}

double Handover::drawDelay()
{
    if (dDelay < 0)
        dDelay = options.dJitter > 0 ? std::uniform_real_distribution<double>(0, options.dJitter)(random)
                                     : 0.0;
    return dDelay;
}

bool Handover::nextWrite(double tNextFrame, std::size_t& nBytes, double& tAt)
{
    if (bytes.empty())
        return false;
    std::size_t n = 0;
    if (options.iBurst > 0) {
        int nFrames = 0;
        for (std::size_t i = 0; i < bytes.size() && nFrames < options.iBurst; ++i) {
            if (bytes[i].bFrameEnd) {
                ++nFrames;
                n = i + 1;
            }
        }
        // A meter that falls silent hands on the frames it sent.
        if (nFrames < options.iBurst && !std::isinf(tNextFrame))
            return false;
    } else {
        if (iPiece == 0)
            iPiece = std::uniform_int_distribution<int>(options.iChunkMin, options.iChunkMax)(random);
        n = std::min<std::size_t>(static_cast<std::size_t>(iPiece), bytes.size());
        // A piece not yet full waits for the rest of it when the line goes
        // on at once; a line that falls quiet hands on what it has.
        const bool bLineGoesOn = tNextFrame <= bytes.back().tCarried + 1.5 * dByte;
        if (n < static_cast<std::size_t>(iPiece) && bLineGoesOn)
            return false;
    }
    nPlanned = n;
    nBytes = n;
    // Writes keep their order, however late each one is.
    tAt = std::max(bytes[n - 1].tCarried + drawDelay(), tLastWrite);
    return true;
}

void Handover::wrote()
{
    const double tAt = std::max(bytes[nPlanned - 1].tCarried + drawDelay(), tLastWrite);
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(nPlanned));
    tLastWrite = tAt;
    iPiece = 0;
    dDelay = -1;
    nPlanned = 0;
}
