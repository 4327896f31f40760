#ifndef TALLYVOLT_TEST_FRAMEREADER_H
#define TALLYVOLT_TEST_FRAMEREADER_H

#include "capture.h"
#include "comport.h"
#include "meter.h"

// Reads a meter's frames from its open port one by one, for tests that
// watch what a simulated meter sends: each next() sets the meter's reading
// from the next whole frame.
class FrameReader {
public:
    FrameReader(ComPort& port, const Meter& meter) : port(port), capture({meter.kind()}) {}
    // False when no whole frame came within dMs.
    bool next(Meter& meter, double dMs);

private:
    ComPort& port;
    FrameCapture capture;
    // Bytes read and not yet pushed: a read may bring more than one frame.
    unsigned char bytes[ComPort::RECEIVE_SIZE] = {};
    int iNext = 0;
    int iEnd = 0;
};

#endif
