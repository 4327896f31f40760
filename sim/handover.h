#ifndef TALLYVOLT_HANDOVER_H
#define TALLYVOLT_HANDOVER_H

#include <cstddef>
#include <deque>
#include <random>

// How a meter's bytes reach the program that reads its port. A UART hands
// each byte on as it comes; a USB adapter hands on pieces when its latency
// timer runs out, and a network serial server or a buffering adapter whole
// frames or several at once, each now and then late. The line itself
// keeps its pace: only the moment a byte is handed on changes.
struct HandoverOptions {
    // A write carries a piece of the line's stream of this many bytes
    // (drawn anew for each piece, from iChunkMin to iChunkMax); a line that
    // falls quiet hands on what it has.
    int iChunkMin = 1;
    int iChunkMax = 1;
    // Above 0: instead, a write carries this many whole frames.
    int iBurst = 0;
    // Each write is up to this many seconds late, at random.
    double dJitter = 0;
};

// Plans the writes of one meter's line: told the moments its bytes are
// carried, it says when to write which of them. Knows no device and no
// clock, so that what a reader will be handed can be checked by itself.
class Handover {
public:
    Handover(const HandoverOptions& options, unsigned iSeed) : options(options), random(iSeed) {}

    // A frame's n bytes on the line: the first carried by tFirst, each
    // next one dByte later.
    void carry(std::size_t nBytes, double tFirst, double dByte);
    // The bytes carried but not yet handed on.
    std::size_t pending() const { return bytes.size(); }

    // The next write: how many of the oldest bytes and when. False while
    // the bytes carried do not make one yet. tNextFrame: when the line
    // carries its next frame (infinity: no frame is coming), which says
    // whether a piece goes on in it or a burst waits for it.
    bool nextWrite(double tNextFrame, std::size_t& nBytes, double& tAt);
    // The write that nextWrite planned was made.
    void wrote();

private:
    struct Byte {
        double tCarried;
        bool bFrameEnd;
    };

    double drawDelay();

    HandoverOptions options;
    std::mt19937 random;
    std::deque<Byte> bytes;
    double dByte = 0;
    // What the next write is, once drawn: the same answer on every ask.
    int iPiece = 0;       // 0: not drawn
    double dDelay = -1;   // below 0: not drawn
    std::size_t nPlanned = 0;
    double tLastWrite = -1e300;
};

#endif
