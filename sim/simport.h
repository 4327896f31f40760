#ifndef TALLYVOLT_SIMPORT_H
#define TALLYVOLT_SIMPORT_H

#include "simoptions.h"

#include <cstdio>
#include <string>
#include <vector>

// The line of one simulated meter: its device (a pseudo-terminal or a given
// path), its link in the ports folder, and the frame in flight.
class SimPort {
public:
    explicit SimPort(const SimMeter& meter) : meter(meter) {}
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
    // Sends the bytes that are due by tNow, those of one frame in one write.
    // A frame in flight is finished even when bSpeak is false; a new one
    // starts only while bSpeak holds. Each finished frame is noted in pSent
    // (when given). False when writing failed for another reason than a
    // full buffer.
    bool send(double tNow, double dElapsed, bool bSpeak, const SimOptions& options,
              std::FILE* pSent = nullptr);
    // When send has something to do next.
    double nextEvent(bool bSpeak) const;

private:
    void startFrame(double tNow, double dElapsed, const SimOptions& options);
    void dropUnheldInput();
    bool write(const unsigned char* pBytes, std::size_t n);

    SimMeter meter;
    std::string sDevice;
    std::string sLink;
    int iOut = -1;    // pty master or the given device
    int iSlave = -1;  // kept open so no byte is lost before a reader comes
    std::vector<unsigned char> bytes;
    std::size_t iNext = 0;
    double tNextByte = 0;
    double tNextFrame = 0;
    long iFrame = 0;
    bool bSpoilt = false;
    // A loaded machine may hold the simulator back while it sends a frame,
    // so that the frame reaches a reader in a burst or with a gap, though
    // the meter did nothing wrong.
    bool bLate = false;
};

#endif
