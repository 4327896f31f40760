#ifndef TALLYVOLT_CAPTURE_H
#define TALLYVOLT_CAPTURE_H

#include <vector>

#include "framesync.h"
#include "protocol.h"
#include "reading.h"

// One port's bytes turned into readings. While a port is probed it may
// carry any of several kinds that share its line: each has its finder, and
// the first whole frame decides, so that from then on only that kind is
// looked for. For a run it is given the one kind found.
class FrameCapture {
public:
    // kinds: not empty, all on the same line.
    explicit FrameCapture(const std::vector<MeterKind>& kinds);

    // True when the byte ended a whole frame: kind() and reading() tell it.
    bool push(unsigned char byte);
    const MeterKind& kind() const { return found; }
    const Reading& reading() const { return last; }
    // The most bytes any finder keeps of a frame begun.
    int collected() const;
    // A gap in the stream: no frame half collected continues.
    void reset();
    // Frames spoilt on the way (see FrameSync::spoilt).
    long spoilt() const;

    const SerialLine& line() const { return found.pProtocol->line; }
    int frameSize() const { return found.pProtocol->iFrameSize; }

private:
    struct Candidate {
        MeterKind kind;
        FrameSync sync;
    };
    std::vector<Candidate> candidates;
    MeterKind found;
    Reading last;
};

#endif
