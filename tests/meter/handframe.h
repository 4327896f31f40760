#ifndef TALLYVOLT_TEST_HANDFRAME_H
#define TALLYVOLT_TEST_HANDFRAME_H

#include <array>
#include <string>

// Frames set bit by bit from the meter's bit table, without the encoder, so
// that a mistake made alike in encoder and decoder cannot hide.
using HandFrame = std::array<unsigned char, 14>;

// Byte n (from 1) holds n in its high nibble and no display bit.
inline HandFrame blankFrame()
{
    HandFrame frame{};
    for (int i = 0; i < 14; ++i)
        frame[static_cast<size_t>(i)] = static_cast<unsigned char>((i + 1) << 4);
    return frame;
}

inline void setBit(HandFrame& frame, int iByte, int iBit)
{
    frame[static_cast<size_t>(iByte - 1)] |= static_cast<unsigned char>(1 << iBit);
}

// Lights the named segments (letters a-g) of digit place 1-4, counted from
// the left. Place p lives in bytes 2p (a f e in bits 0 1 2) and 2p+1 (b g c d
// in bits 0 1 2 3).
inline void setSegments(HandFrame& frame, int iPlace, const std::string& segments)
{
    for (char c : segments) {
        switch (c) {
        case 'a': setBit(frame, 2 * iPlace, 0); break;
        case 'f': setBit(frame, 2 * iPlace, 1); break;
        case 'e': setBit(frame, 2 * iPlace, 2); break;
        case 'b': setBit(frame, 2 * iPlace + 1, 0); break;
        case 'g': setBit(frame, 2 * iPlace + 1, 1); break;
        case 'c': setBit(frame, 2 * iPlace + 1, 2); break;
        case 'd': setBit(frame, 2 * iPlace + 1, 3); break;
        }
    }
}

#endif
