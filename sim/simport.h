#ifndef TALLYVOLT_SIMPORT_H
#define TALLYVOLT_SIMPORT_H

#include "handover.h"
#include "simoptions.h"

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

// The line of one simulated meter: its device (a pseudo-terminal or a given
// path), its link in the ports folder, and the frame in flight.
class SimPort {
public:
    explicit SimPort(const SimMeter& meter, const HandoverOptions& handoverOptions = {})
        : meter(meter), handover(handoverOptions, static_cast<unsigned>(meter.iPort))
    {
    }
    SimPort(SimPort&& other) noexcept;
    SimPort(const SimPort&) = delete;
    SimPort& operator=(const SimPort&) = delete;
    SimPort& operator=(SimPort&&) = delete;
    // Removes the link (when it still points here) and closes the device.
    ~SimPort();

    bool open(const std::string& sLinkDir, std::string& error);
    const std::string& device() const { return sDevice; }
    const FrameKind& kind() const { return meter.script.kind(); }

    // The first frame starts at tFirst.
    void start(double tFirst) { tNextFrame = tFirst; }
    // Writes what is due by tNow, as the handover plans it: the bytes the
    // line has carried, byte by byte or in pieces or frames. A frame on
    // the line is finished even when bSpeak is false; a new one starts
    // only while bSpeak holds. Each frame whose last byte went out is
    // noted in pSent (when given). False when writing failed for another
    // reason than a full buffer.
    bool send(double tNow, double dElapsed, bool bSpeak, const SimOptions& options,
              std::FILE* pSent = nullptr);
    // When send has something to do next.
    double nextEvent(bool bSpeak);

private:
    // A frame carried by the line, not yet handed on whole.
    struct FrameOnLine {
        long iFrame;
        std::size_t nLeft;  // its bytes not yet written
        bool bSpoilt;
        // A loaded machine may hold the simulator back while it sends a
        // frame, so that the frame reaches a reader later or in other
        // pieces than planned, though the meter did nothing wrong.
        bool bLate;
    };

    void startFrame(double tNow, double dElapsed, const SimOptions& options);
    bool lineFree(double tNow) const;
    void dropUnheldInput();
    bool write(const unsigned char* pBytes, std::size_t n);
    void noteWritten(std::size_t n, bool bLate, std::FILE* pSent);

    SimMeter meter;
    Handover handover;
    std::string sDevice;
    std::string sLink;
    int iOut = -1;    // pty master or the given device
    int iSlave = -1;  // kept open so no byte is lost before a reader comes
    std::deque<unsigned char> bytes;  // carried, not yet written
    std::deque<FrameOnLine> frames;
    // Bytes written in all, and by the starts of the last frames: what a
    // terminal nobody holds keeps for a reader to come.
    static constexpr std::size_t UNHELD_FRAMES = 4;
    unsigned long nWritten = 0;
    std::deque<unsigned long> startsWritten;
    double tLineFree = 0;  // when the line could carry its next byte
    double tNextFrame = 0;
    long iFrame = 0;
};

#endif
