/*
 * Plays ComPort's reading calls on the one FakeLine behind pFakeLine, which must be set before
 * they run. The clock decides how many listed bytes have come, iNext how many are already handed
 * out or discarded. These calls take the line's mutex, since reader thread and test share its
 * state.
 */
#include "fakeport.h"

#include <algorithm>
#include <cstring>

#include "comport.h"
#include "discovery.h"

FakeLine* pFakeLine = nullptr;

// The caller holds the mutex. With 14 bytes listed, 5 byte times gone and iNext at 3, the result
// is 5 - 3 = 2; the inner min keeps the unsigned difference from wrapping.
std::size_t FakeLine::dueLocked() const
{
    const auto tNow = Clock::now();
    const std::size_t nCarried =
        tNow < tStart ? 0 : static_cast<std::size_t>((tNow - tStart) / tByte);
    return std::min(nCarried, bytes.size()) - std::min(iNext, std::min(nCarried, bytes.size()));
}

namespace {

int takeDue(FakeLine& line, unsigned char* pBuffer, int iSize)
{
    const std::size_t n = std::min(line.dueLocked(), static_cast<std::size_t>(iSize));
    std::memcpy(pBuffer, line.bytes.data() + line.iNext, n);
    line.iNext += n;
    return static_cast<int>(n);
}

}  // namespace

ComPort::~ComPort() = default;

int ComPort::readAvailable(unsigned char* pBuffer, int iSize, int iTimeoutMs, int)
{
    FakeLine& line = *pFakeLine;
    std::unique_lock<std::mutex> lock(line.mutex);
    ++line.nWaits;
    comerror = NO_ERROR;
    if (line.behaviour == FakeLine::EARLY_EMPTY || line.bCancelled)
        return 0;
    const auto tEnd = FakeLine::Clock::now() + std::chrono::milliseconds(iTimeoutMs);
    while (!line.bCancelled && line.dueLocked() == 0 && line.iNext < line.bytes.size() &&
           FakeLine::Clock::now() < tEnd)
        line.cancelled.wait_until(lock, std::min(tEnd, line.nextByteTimeLocked()));
    // Once the list is used up no byte can come, so the wait lasts the whole timeout unless
    // cancelled.
    if (line.iNext >= line.bytes.size() && !line.bCancelled)
        line.cancelled.wait_until(lock, tEnd, [&line] { return line.bCancelled; });
    return line.bCancelled ? 0 : takeDue(line, pBuffer, iSize);
}

int ComPort::readQueued(unsigned char* pBuffer, int iSize)
{
    FakeLine& line = *pFakeLine;
    std::lock_guard<std::mutex> lock(line.mutex);
    ++line.nQueuedReads;
    comerror = NO_ERROR;
    return takeDue(line, pBuffer, iSize);
}

void ComPort::pause(int iMs)
{
    FakeLine& line = *pFakeLine;
    std::unique_lock<std::mutex> lock(line.mutex);
    ++line.nPauses;
    line.cancelled.wait_for(lock, std::chrono::milliseconds(iMs),
                            [&line] { return line.bCancelled; });
}

void ComPort::cancelWait()
{
    bCancelled = true;
    FakeLine& line = *pFakeLine;
    std::lock_guard<std::mutex> lock(line.mutex);
    // Set under the mutex, so a waiter cannot miss the notify between its check and its sleep.
    line.bCancelled = true;
    line.cancelled.notify_all();
}

void ComPort::discardInput()
{
    FakeLine& line = *pFakeLine;
    std::lock_guard<std::mutex> lock(line.mutex);
    line.iNext += line.dueLocked();
}

void reopenMeterPort(ComPort&, const SerialLine&) {}
