#include "simport.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <ctime>

namespace {

// Raw at the meter's speed. A pseudo-terminal carries bytes as they are
// written and has no parity to add, so a 7-bit line is left at 8 bits:
// its bytes go out with bit 7 clear.
void makeRaw(int fd, const FrameKind& kind)
{
    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        return;
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    const speed_t speed = kind.iBaud == 19200 ? B19200 : B2400;
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    tcsetattr(fd, TCSANOW, &tio);
}

// In place of byte 8, a byte no kind can have there: a DT9062 frame has
// 0x8_, an FS9922's first status byte has bits 7 and 6 clear, and an
// ES51922's status byte lies in 0x30..0x3F.
constexpr unsigned char FOREIGN_BYTE = 0x7E;

// A write that goes out later than this after it was due marks its frames
// late. Held up this long, the simulator narrows the time in which its
// frame is the newest one on the line, and with it the chance that a
// reader taking the newest frame ever sees it; held up 50 ms, a reader
// waiting 60 ms for each byte may give up on the frame altogether.
constexpr double LATE_BY = 0.01;

std::string failure(const std::string& action)
{
    return action + ": " + std::strerror(errno);
}

}  // namespace

SimPort::SimPort(SimPort&& other) noexcept
    : meter(std::move(other.meter)), handover(std::move(other.handover)),
      sDevice(std::move(other.sDevice)), sLink(std::move(other.sLink)), iOut(other.iOut),
      iSlave(other.iSlave), bytes(std::move(other.bytes)), frames(std::move(other.frames)),
      nWritten(other.nWritten), startsWritten(std::move(other.startsWritten)),
      tLineFree(other.tLineFree), tNextFrame(other.tNextFrame), iFrame(other.iFrame)
{
    other.sLink.clear();
    other.iOut = -1;
    other.iSlave = -1;
}

SimPort::~SimPort()
{
    if (!sLink.empty()) {
        char target[PATH_MAX];
        ssize_t n = readlink(sLink.c_str(), target, sizeof target - 1);
        if (n >= 0 && sDevice.compare(0, std::string::npos, target, static_cast<std::size_t>(n)) == 0)
            unlink(sLink.c_str());
    }
    if (iSlave >= 0)
        close(iSlave);
    if (iOut >= 0)
        close(iOut);
}

bool SimPort::open(const std::string& sLinkDir, std::string& error)
{
    if (meter.sDevice.empty()) {
        char name[PATH_MAX];
        if (openpty(&iOut, &iSlave, name, nullptr, nullptr) != 0) {
            error = failure("open a pseudo-terminal");
            return false;
        }
        sDevice = name;
        fcntl(iOut, F_SETFD, FD_CLOEXEC);
        fcntl(iSlave, F_SETFD, FD_CLOEXEC);
        fcntl(iOut, F_SETFL, fcntl(iOut, F_GETFL) | O_NONBLOCK);
        makeRaw(iSlave, meter.script.kind());
    } else {
        sDevice = meter.sDevice;
        iOut = ::open(sDevice.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (iOut < 0) {
            error = failure("open " + sDevice);
            return false;
        }
        if (isatty(iOut))
            makeRaw(iOut, meter.script.kind());
    }

    if (!sLinkDir.empty()) {
        std::string link = sLinkDir + "/com" + std::to_string(meter.iPort);
        // A link left by a simulator that was killed is replaced; anything
        // else in its place is not ours to remove.
        struct stat st {};
        if (lstat(link.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            unlink(link.c_str());
        if (symlink(sDevice.c_str(), link.c_str()) != 0) {
            error = failure("link " + link);
            return false;
        }
        sLink = link;
    }
    return true;
}

bool SimPort::send(double tNow, double dElapsed, bool bSpeak, const SimOptions& options,
                   std::FILE* pSent)
{
    for (;;) {
        std::size_t n = 0;
        double tAt = 0;
        if (handover.nextWrite(bSpeak ? tNextFrame : INFINITY, n, tAt) && tAt <= tNow) {
            const std::vector<unsigned char> piece(bytes.begin(),
                                                   bytes.begin() + static_cast<std::ptrdiff_t>(n));
            if (!write(piece.data(), n))
                return false;
            handover.wrote();
            bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
            noteWritten(n, tNow - tAt > LATE_BY, pSent);
            continue;
        }
        if (!bSpeak || tNow < tNextFrame || !lineFree(tNow))
            return true;
        startFrame(tNow, dElapsed, options);
    }
}

// The line takes a new frame once it has carried the last byte of the one
// before: a frame that a fault made longer holds the next one back.
bool SimPort::lineFree(double tNow) const
{
    return tNow >= tLineFree - meter.script.kind().byteSeconds();
}

void SimPort::noteWritten(std::size_t n, bool bLate, std::FILE* pSent)
{
    while (n > 0 && !frames.empty()) {
        FrameOnLine& frame = frames.front();
        const std::size_t nTaken = std::min(n, frame.nLeft);
        frame.nLeft -= nTaken;
        frame.bLate = frame.bLate || bLate;
        n -= nTaken;
        if (frame.nLeft > 0)
            break;
        if (pSent) {
            timespec ts{};
            clock_gettime(CLOCK_MONOTONIC, &ts);
            std::fprintf(pSent, "%d %ld %ld.%09ld %s\n", meter.iPort, frame.iFrame,
                         static_cast<long>(ts.tv_sec), ts.tv_nsec,
                         frame.bSpoilt ? "SPOILT" : frame.bLate ? "LATE" : "OK");
        }
        frames.pop_front();
    }
}

double SimPort::nextEvent(bool bSpeak)
{
    double tNext = INFINITY;
    std::size_t n = 0;
    double tAt = 0;
    if (handover.nextWrite(bSpeak ? tNextFrame : INFINITY, n, tAt))
        tNext = tAt;
    if (bSpeak)
        tNext = std::min(tNext, std::max(tNextFrame, tLineFree - meter.script.kind().byteSeconds()));
    return tNext;
}

void SimPort::startFrame(double tNow, double dElapsed, const SimOptions& options)
{
    // After a pause (silence, a stalled machine) the meter just starts
    // again; it does not make up for the frames it missed.
    const FrameKind& kind = meter.script.kind();
    const double dPeriod = options.periodOf(kind);
    if (tNow - tNextFrame > dPeriod)
        tNextFrame = tNow;
    dropUnheldInput();
    ++iFrame;
    const Frame frame = encodeFrame(kind, meter.script.displayAt(dElapsed, iFrame));
    bool bSpoil[SimFault::KINDS] = {};
    for (const SimFault& fault : options.faults)
        bSpoil[fault.kind] = bSpoil[fault.kind] || iFrame % fault.iEvery == 0;
    // Garbage before the frame, or byte 1 sent twice, leaves the frame's own
    // 14 bytes intact and in order.
    const bool bSpoilt = bSpoil[SimFault::DROP] || bSpoil[SimFault::CUT] ||
                         bSpoil[SimFault::FOREIGN] || bSpoil[SimFault::STARTS];

    std::vector<unsigned char> line;
    if (bSpoil[SimFault::GARBAGE])
        line.insert(line.end(), kind.garbage.begin(), kind.garbage.end());
    if (bSpoil[SimFault::STARTS]) {
        line.insert(line.end(), frame.size(), frame[0]);
    } else {
        line.push_back(frame[0]);
        if (bSpoil[SimFault::REPEAT])
            line.push_back(frame[0]);
        line.insert(line.end(), frame.begin() + 1, frame.begin() + 7);
        if (!bSpoil[SimFault::CUT]) {
            if (bSpoil[SimFault::FOREIGN])
                line.push_back(FOREIGN_BYTE);
            else if (!bSpoil[SimFault::DROP])
                line.push_back(frame[7]);
            line.insert(line.end(), frame.begin() + 8, frame.end());
        }
    }
    // The line carries one byte at a time: a frame that a fault made longer
    // holds the next one back rather than letting it out in a burst.
    const double tFirst = std::max(tNextFrame, tLineFree);
    handover.carry(line.size(), tFirst, kind.byteSeconds());
    bytes.insert(bytes.end(), line.begin(), line.end());
    frames.push_back(FrameOnLine{iFrame, line.size(), bSpoilt, false});
    tLineFree = tFirst + static_cast<double>(line.size()) * kind.byteSeconds();
    tNextFrame += dPeriod;
}

void SimPort::dropUnheldInput()
{
    // A real port that no program holds open receives nothing, while a
    // pseudo-terminal keeps it all for whoever opens it next: minutes of old
    // frames. A program that opens a port as the logger does marks it
    // exclusive; as long as no one has, what has waited unread since a few
    // frames began is thrown away. A reader that does not mark it (Wine
    // opens a port so) loses nothing that it takes within those frames,
    // however it waits: for each byte, the rest of a frame, or a frame more.
    startsWritten.push_back(nWritten);
    if (startsWritten.size() > UNHELD_FRAMES)
        startsWritten.pop_front();
    int iExclusive = 0;
    int nQueued = 0;
    if (iSlave >= 0 && ioctl(iSlave, TIOCGEXCL, &iExclusive) == 0 && iExclusive == 0 &&
        ioctl(iSlave, FIONREAD, &nQueued) == 0 &&
        static_cast<unsigned long>(nQueued) > nWritten - startsWritten.front())
        tcflush(iSlave, TCIFLUSH);
}

bool SimPort::write(const unsigned char* pBytes, std::size_t n)
{
    // The signals are blocked outside the wait, so no write is interrupted.
    ssize_t iWritten = ::write(iOut, pBytes, n);
    nWritten += iWritten > 0 ? static_cast<unsigned long>(iWritten) : 0;
    if (iWritten == static_cast<ssize_t>(n))
        return true;
    if (iWritten < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
        return false;
    if (iSlave < 0)
        return true;  // a device that does not keep up loses the bytes
    // Nobody has read for a long time: drop the stale input, as an overrun
    // would, so a reader that comes later starts with current frames.
    std::size_t iDone = iWritten > 0 ? static_cast<std::size_t>(iWritten) : 0;
    tcflush(iSlave, TCIFLUSH);
    const ssize_t iRest = ::write(iOut, pBytes + iDone, n - iDone);
    nWritten += iRest > 0 ? static_cast<unsigned long>(iRest) : 0;
    return iRest >= 0 || errno == EAGAIN || errno == EWOULDBLOCK;
}
