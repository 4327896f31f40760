#ifndef TALLYVOLT_SERIALLINE_H
#define TALLYVOLT_SERIALLINE_H

// How a meter's serial line is set: speed, framing and the two modem lines
// that an optically isolated cable draws its power from. Parity and stop
// bits take the Win32 codes, as ComPort::init does.
struct SerialLine {
    int iBaud;
    int iDataBits;
    int iParity;    // 0 none, 1 odd, 2 even, 3 mark, 4 space
    int iStopBits;  // 0 one, 1 one and a half, 2 two
    bool bDtr;
    bool bRts;

    // What one byte takes on the line, start bit and parity included: the
    // reader foretells a frame's end from it.
    double byteMicros() const
    {
        const double dBits = 1 + iDataBits + (iParity != 0 ? 1 : 0) +
                             (iStopBits == 0 ? 1 : iStopBits == 1 ? 1.5 : 2);
        return dBits * 1e6 / iBaud;
    }
    bool sameFraming(const SerialLine& other) const
    {
        return iBaud == other.iBaud && iDataBits == other.iDataBits &&
               iParity == other.iParity && iStopBits == other.iStopBits;
    }
};

#endif
