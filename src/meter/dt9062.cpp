#include "dt9062.h"

#include "clocks.h"
#include "comport.h"

#include <cstring>
#include <ctime>

Dt9062::Dt9062()
    : pComport(nullptr),
      buffer{},
      dValue(0.0),
      sUnit{},
      sCurrent{},
      sInfo{},
      // A defined start before logging begins, so that an elapsed time
      // shown earlier (in a log file's name) stays small.
      tStart(steadyClock()),
      tMeasure(0),
      iNumber(0)
{
}

void Dt9062::connect(ComPort& comport)
{
    pComport = &comport;
}

namespace {

bool inPlace(unsigned char byte, int iPosition)
{
    return FrameSync::inPlace(byte, iPosition);
}

}  // namespace

bool Dt9062::measure()
{
    if (!pComport)
        return false;
    // Sending side only: whatever the meter sent since the last capture is
    // still queued.
    pComport->flush();
    if (!capture())
        return false;

    // The newest frame that has arrived counts. A meter that sends faster
    // than the passes come back would otherwise be logged further and
    // further behind. Only what the port has taken in already is looked at,
    // so catching up never waits on the line: older frames there are passed
    // over, and the bytes after the newest whole one (a frame still on its
    // way) stay for the next call.
    const int iEnd = endOfNewestQueuedFrame();
    if (iEnd > 0) {
        std::memcpy(buffer, pComport->queuedBytes() + iEnd - FRAME_SIZE, FRAME_SIZE);
        for (int i = 0; i < iEnd; ++i)
            pComport->readByte();  // handed out from the port's buffer
    }

    tMeasure = time(nullptr);
    decode();
    return true;
}

int Dt9062::endOfNewestQueuedFrame() const
{
    const unsigned char* pQueued = pComport->queuedBytes();
    // Whole frames cannot overlap: a byte has one position.
    for (int iStart = pComport->queued() - FRAME_SIZE; iStart >= 0; --iStart) {
        int i = 0;
        while (i < FRAME_SIZE && inPlace(pQueued[iStart + i], i + 1))
            ++i;
        if (i == FRAME_SIZE)
            return iStart + FRAME_SIZE;
    }
    return 0;
}

bool Dt9062::capture()
{
    for (;;) {
        const unsigned char byte = pComport->readByte();
        // A gap longer than the read time-out spoils a frame half collected.
        if (byte == 0) {
            sync.reset();
            return false;
        }
        switch (sync.push(byte)) {
        case FrameSync::COMPLETE:
            std::memcpy(buffer, sync.frame(), FRAME_SIZE);
            return true;
        case FrameSync::SPOILT:
        case FrameSync::GAVE_UP:
            return false;
        default:
            break;
        }
    }
}

bool Dt9062::setFrame(const unsigned char* frame)
{
    for (int i = 0; i < FRAME_SIZE; ++i) {
        buffer[i] = static_cast<char>(frame[i]);
        if (!inPlace(frame[i], i + 1))
            return false;
    }
    tMeasure = time(nullptr);
    decode();
    return true;
}

int Dt9062::getPort() const
{
    return pComport ? pComport->getPort() : 0;
}
