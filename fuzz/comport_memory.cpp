// The port layer of the capture fuzzer's build: every port reads the block
// of memory given to feedMemoryLine, so that the meter's capture runs over
// any byte stream without a device and without waiting.

#include "comport.h"
#include "memoryline.h"

#include <algorithm>
#include <cstring>

namespace {

const unsigned char* pLine = nullptr;
std::size_t nLine = 0;
std::size_t iTaken = 0;
std::size_t iLineChunk = 1;

}  // namespace

void feedMemoryLine(const unsigned char* pBytes, std::size_t nBytes, std::size_t iChunk)
{
    pLine = pBytes;
    nLine = nBytes;
    iTaken = 0;
    iLineChunk = std::max<std::size_t>(iChunk, 1);
}

std::size_t memoryLineTaken()
{
    return iTaken;
}

ComPort::~ComPort() = default;

bool ComPort::open(int _port)
{
    port = _port;
    hSerial = 0;
    bLineSaved = false;
    bSent = false;
    iReceiveNext = iReceiveEnd = 0;
    iSystemError = 0;
    comerror = NO_ERROR;
    return true;
}

void ComPort::close()
{
    hSerial = -1;
    iReceiveNext = iReceiveEnd = 0;
}

bool ComPort::init(int, int, int, int)
{
    comerror = NO_ERROR;
    return true;
}

int ComPort::receive()
{
    iSystemError = 0;
    comerror = NO_ERROR;
    std::size_t n = std::min({nLine - iTaken, iLineChunk, static_cast<std::size_t>(RECEIVE_SIZE)});
    if (n > 0)
        std::memcpy(receiveBuffer, pLine + iTaken, n);
    iTaken += n;
    return static_cast<int>(n);
}

void ComPort::flush()
{
}

void ComPort::discardSystemInput()
{
    iTaken = nLine;
}
