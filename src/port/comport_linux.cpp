// The port layer for Linux: a serial device opened through termios, held
// with the same exclusivity and read with the same 60 ms time-out as the
// Win32 driver gives the Windows build.

#include "comport.h"
#include "comport_linux.h"
#include "eintr.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// --- device map ---------------------------------------------------------

// errno values of open() that mean there is no such device, as opposed to
// one that is there but cannot be had.
bool meansNoDevice(int iErrno)
{
    switch (iErrno) {
    case ENOENT:   // no entry, or a link to a device that has gone
    case ENOTDIR:
    case EISDIR:   // a folder is no terminal either
    case ENODEV:
    case ENXIO:    // a ttyS node without a UART behind it
    case EIO:      // a pseudo-terminal whose other side has gone
        return true;
    default:
        return false;
    }
}

// A ttyS node exists for every possible UART; the kernel tells which ones
// it found. Pseudo-terminals and USB adapters do not answer this, which is
// fine: they exist when they open.
bool uartAbsent(int iFd)
{
    serial_struct info{};
    return ::ioctl(iFd, TIOCGSERIAL, &info) == 0 && info.type == PORT_UNKNOWN;
}

// --- time ---------------------------------------------------------------

timespec monotonicAfter(long lMs)
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    t.tv_sec += lMs / 1000;
    t.tv_nsec += (lMs % 1000) * 1000000L;
    if (t.tv_nsec >= 1000000000L) {
        t.tv_sec += 1;
        t.tv_nsec -= 1000000000L;
    }
    return t;
}

bool reached(const timespec& tDeadline)
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec > tDeadline.tv_sec ||
           (t.tv_sec == tDeadline.tv_sec && t.tv_nsec >= tDeadline.tv_nsec);
}

// A signal ends the wait early, as it ends a read.
void sleepUntil(const timespec& tDeadline)
{
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &tDeadline, nullptr);
}

// --- sending side -------------------------------------------------------

// Waits until the bytes written so far have left. tcdrain does that, but a
// peer that holds CTS low under hardware flow control would keep it waiting
// for ever; then the wait is bounded by the time the queued bytes take at
// the line's rate, plus one byte time-out.
void drainOutput(int iFd)
{
    termios tio{};
    if (::tcgetattr(iFd, &tio) != 0)
        return;
    if (!(tio.c_cflag & CRTSCTS)) {
        ::tcdrain(iFd);
        return;
    }
    int iQueued = 0;
    if (::ioctl(iFd, TIOCOUTQ, &iQueued) != 0 || iQueued <= 0)
        return;
    int iBaudrate = baudrateOf(cfgetospeed(&tio));
    if (iBaudrate <= 0)
        iBaudrate = 50;
    // At most 12 bits a byte: start, 8 data, parity, 2 stop.
    timespec tDeadline = monotonicAfter(static_cast<long>(iQueued) * 12 * 1000 / iBaudrate +
                                        ComPort::BYTE_TIMEOUT_MS);
    while (!reached(tDeadline)) {
        if (::ioctl(iFd, TIOCOUTQ, &iQueued) != 0 || iQueued <= 0)
            return;
        timespec tStep = monotonicAfter(1);
        sleepUntil(tStep);
    }
}

}  // namespace

// --- device map, reachable by the tests -----------------------------------

std::string comDevicePath(int port, const char* sPortDir)
{
    if (port < 1)
        return {};
    // An empty folder name is a folder that does not exist, not the root.
    if (sPortDir)
        return *sPortDir == '\0' ? std::string() : std::string(sPortDir) + "/com" + std::to_string(port);
    static const char* const sFamilies[] = {"/dev/ttyS", "/dev/ttyUSB", "/dev/ttyACM"};
    int iFamily = (port - 1) / 32;
    if (iFamily >= 3)
        return {};
    return sFamilies[iFamily] + std::to_string((port - 1) % 32);
}

const char* portFolder()
{
    // Once the folder of test ports is named, nothing else is ever opened,
    // even when the name is wrong: a typo must not reach the real devices,
    // and neither must a script's folder variable that came out empty.
    return std::getenv("TALLYVOLT_PORTS");
}

// --- modem lines --------------------------------------------------------

int setMeterHandshake(int iFd, bool bDtr, bool bRts)
{
    // With hardware flow control the driver would raise RTS again whenever
    // it takes bytes in; the meter sends regardless of both lines.
    termios tio{};
    if (::tcgetattr(iFd, &tio) == 0 && (tio.c_cflag & CRTSCTS)) {
        tio.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
        retryEintr([&] { return ::tcsetattr(iFd, TCSANOW, &tio); });
    }
    const int iDtr = TIOCM_DTR;
    const int iRts = TIOCM_RTS;
    if (::ioctl(iFd, bDtr ? TIOCMBIS : TIOCMBIC, &iDtr) != 0 ||
        ::ioctl(iFd, bRts ? TIOCMBIS : TIOCMBIC, &iRts) != 0)
        return errno;
    return 0;
}

// --- ComPort ------------------------------------------------------------

namespace {

// What a port must show after tcsetattr: drivers report success when they
// took only part of a change (a pseudo-terminal keeps 8 bits, no parity).
bool sameLine(const termios& a, const termios& b)
{
    const tcflag_t framing = CSIZE | CSTOPB | PARENB | PARODD | CMSPAR;
    return (a.c_cflag & framing) == (b.c_cflag & framing) &&
           cfgetospeed(&a) == cfgetospeed(&b) && cfgetispeed(&a) == cfgetispeed(&b);
}

// Sets the line named by pSettings, or else by the definition lpDef. The
// settings found before the first change go to lineBackup, for close to
// put back.
template <std::size_t size>
ComPort::ComError configureLine(int iFd, const LineSettings* pSettings, const char* lpDef,
                                unsigned char (&lineBackup)[size], bool& bLineSaved)
{
    static_assert(sizeof(termios) <= size, "the saved line settings must fit lineBackup");
    termios tio{};
    if (::tcgetattr(iFd, &tio) != 0)
        return ComPort::GETCOMMSTATE_FAILED;
    if (!bLineSaved) {
        std::memcpy(lineBackup, &tio, sizeof tio);
        bLineSaved = true;
    }

    LineSettings settings;
    if (pSettings)
        settings = *pSettings;
    else if (!parseModeDefinition(lpDef, settings))
        return ComPort::BUILDCOMMDCBA_FAILED;

    if (!applyLineSettings(tio, settings))
        return ComPort::SETCOMMSTATE_FAILED;
    termios tTaken{};
    if (retryEintr([&] { return ::tcsetattr(iFd, TCSANOW, &tio); }) != 0 ||
        ::tcgetattr(iFd, &tTaken) != 0 || !sameLine(tio, tTaken))
        return ComPort::SETCOMMSTATE_FAILED;

    // The time-outs themselves are poll's; the descriptor stays
    // non-blocking, and a read takes what is there.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    if (retryEintr([&] { return ::tcsetattr(iFd, TCSANOW, &tio); }) != 0)
        return ComPort::SETCOMMTIMEOUT_FAILED;
    return ComPort::NO_ERROR;
}

}  // namespace

bool ComPort::open(int _port)
{
    port = _port;
    hSerial = -1;
    bLineSaved = false;
    bSent = false;
    iReceiveNext = iReceiveEnd = 0;

    std::string sPath = comDevicePath(port, portFolder());
    if (sPath.empty()) {
        iSystemError = ENOENT;
        comerror = COMPORT_NOTEXISTS;
        return false;
    }

    // O_NONBLOCK: do not wait for a modem's carrier; the reads wait in poll.
    int iFd = retryEintr(
        [&] { return ::open(sPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC); });
    if (iFd < 0) {
        iSystemError = errno;
        comerror = meansNoDevice(iSystemError) ? COMPORT_NOTEXISTS : OPEN_FAILED;
        return false;
    }
    if (!::isatty(iFd) || uartAbsent(iFd)) {
        ::close(iFd);
        iSystemError = ENOTTY;
        comerror = COMPORT_NOTEXISTS;
        return false;
    }

    // Windows opens a port for one holder only. Here TIOCEXCL keeps other
    // openers out, but not root, and not a holder that opened before it;
    // so a port already marked exclusive counts as held, and the lock
    // settles two openers that both found it unmarked.
    int iExclusive = 0;
    bool bHeld = ::ioctl(iFd, TIOCGEXCL, &iExclusive) == 0 && iExclusive != 0;
    if (bHeld || retryEintr([&] { return ::flock(iFd, LOCK_EX | LOCK_NB); }) != 0 ||
        ::ioctl(iFd, TIOCEXCL) != 0) {
        ::close(iFd);
        // Whichever step saw it: another opener has the port.
        iSystemError = EBUSY;
        comerror = OPEN_FAILED;
        return false;
    }

    hSerial = iFd;
    iSystemError = 0;
    comerror = NO_ERROR;
    return true;
}

void ComPort::close()
{
    int iFd = static_cast<int>(hSerial);
    if (iFd < 0)
        return;
    if (bLineSaved) {
        // Bytes still on their way would go out at the restored rate.
        drainOutput(iFd);
        termios tBefore;
        std::memcpy(&tBefore, lineBackup, sizeof tBefore);
        retryEintr([&] { return ::tcsetattr(iFd, TCSANOW, &tBefore); });
    }
    // The flag belongs to the terminal, not to this descriptor: left set, it
    // would outlive the close while anyone else has the terminal open.
    ::ioctl(iFd, TIOCNXCL);
    ::flock(iFd, LOCK_UN);
    ::close(iFd);
    // A second close must not reach a descriptor that has been reused.
    hSerial = -1;
    bLineSaved = false;
    bSent = false;
    iReceiveNext = iReceiveEnd = 0;
}

bool ComPort::init(const SerialLine& line)
{
    LineSettings settings;
    settings.iBaudrate = line.iBaud;
    settings.iByteSize = line.iDataBits;
    settings.iStopBits = line.iStopBits;
    settings.iParity = line.iParity;
    errno = 0;
    comerror =
        configureLine(static_cast<int>(hSerial), &settings, nullptr, lineBackup, bLineSaved);
    // A setting without a termios form fails without a system error.
    iSystemError = comerror == NO_ERROR ? 0 : (errno != 0 ? errno : EINVAL);
    // A line the driver refused in part is still the one to read: its
    // modem lines are set all the same.
    if (comerror == NO_ERROR || comerror == SETCOMMSTATE_FAILED)
        setMeterHandshake(static_cast<int>(hSerial), line.bDtr, line.bRts);
    return comerror == NO_ERROR;
}

bool ComPort::mode(const char* lpDef)
{
    errno = 0;
    comerror = configureLine(static_cast<int>(hSerial), nullptr, lpDef, lineBackup, bLineSaved);
    iSystemError = comerror == NO_ERROR ? 0 : (errno != 0 ? errno : EINVAL);
    return comerror == NO_ERROR;
}

int ComPort::receive()
{
    int iFd = static_cast<int>(hSerial);
    timespec tDeadline = monotonicAfter(BYTE_TIMEOUT_MS);

    // No retry on EINTR: a signal ends the wait as a silent line does, so
    // that the program can act on it.
    pollfd pfd{iFd, POLLIN, 0};
    int iReady = ::poll(&pfd, 1, BYTE_TIMEOUT_MS);
    if (iReady == 0 || (iReady < 0 && errno == EINTR)) {
        iSystemError = 0;
        comerror = NO_ERROR;
        return 0;
    }
    // A hang-up has no error number of its own; it reads as EIO.
    iSystemError = iReady < 0 ? errno : EIO;
    if (iReady > 0 && (pfd.revents & POLLIN)) {
        // Bytes that arrived before a hang-up are still delivered first.
        ssize_t iBytesRead = ::read(iFd, receiveBuffer, RECEIVE_SIZE);
        if (iBytesRead > 0 || (iBytesRead < 0 && (errno == EAGAIN || errno == EINTR))) {
            iSystemError = 0;
            comerror = NO_ERROR;
            return iBytesRead > 0 ? static_cast<int>(iBytesRead) : 0;
        }
        if (iBytesRead < 0)
            iSystemError = errno;
    }
    // Hung up (readable but at its end, POLLHUP, POLLERR) or broken: the
    // device answers at once and for ever, so sleep out the time a read
    // would take; a loop over a dead port must not spin.
    comerror = READBYTE_FAILED;
    sleepUntil(tDeadline);
    return 0;
}

ComPort::~ComPort()
{
    const std::intptr_t hCancel = hWaitCancel.load();
    if (hCancel >= 0)
        ::close(static_cast<int>(hCancel));
}

int ComPort::readAvailable(unsigned char* pBuffer, int iSize, int iTimeoutMs, int)
{
    // Made before the flag is looked at: cancelWait sets the flag first and
    // then wakes whatever it finds, so one of the two is always seen.
    std::intptr_t hCancel = hWaitCancel.load();
    if (hCancel < 0) {
        hCancel = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        hWaitCancel.store(hCancel);
    }
    if (bCancelled)
        return 0;
    const timespec tDeadline = monotonicAfter(iTimeoutMs);
    const int iFd = static_cast<int>(hSerial);
    pollfd pfd[2] = {{static_cast<int>(hCancel), POLLIN, 0}, {iFd, POLLIN, 0}};
    const nfds_t nFds = iFd >= 0 ? 2 : 1;
    const int iReady = ::poll(pfd, nFds, iTimeoutMs);
    if (bCancelled)
        return 0;
    // No retry on EINTR: the caller looks at what the signal asked for.
    if (iFd >= 0 && (iReady == 0 || (iReady < 0 && errno == EINTR))) {
        iSystemError = 0;
        comerror = NO_ERROR;
        return 0;
    }
    if (iFd >= 0 && iReady > 0 && (pfd[1].revents & POLLIN)) {
        // Bytes that arrived before a hang-up are still delivered first.
        const ssize_t iBytesRead = ::read(iFd, pBuffer, static_cast<size_t>(iSize));
        if (iBytesRead > 0 || (iBytesRead < 0 && (errno == EAGAIN || errno == EINTR))) {
            iSystemError = 0;
            comerror = NO_ERROR;
            return iBytesRead > 0 ? static_cast<int>(iBytesRead) : 0;
        }
        iSystemError = iBytesRead < 0 ? errno : EIO;
    } else {
        iSystemError = iFd < 0 ? EBADF : (iReady < 0 ? errno : EIO);
    }
    comerror = READBYTE_FAILED;
    // Hung up, broken or closed: the rest of the time is slept, unless the
    // reader is stopped meanwhile.
    for (;;) {
        timespec tNow{};
        clock_gettime(CLOCK_MONOTONIC, &tNow);
        const long lLeftMs = (tDeadline.tv_sec - tNow.tv_sec) * 1000L +
                             (tDeadline.tv_nsec - tNow.tv_nsec) / 1000000L;
        if (lLeftMs <= 0 || bCancelled)
            break;
        pollfd cancel{static_cast<int>(hCancel), POLLIN, 0};
        if (::poll(&cancel, 1, static_cast<int>(lLeftMs)) != 0 && errno != EINTR)
            break;
    }
    return 0;
}

int ComPort::readQueued(unsigned char* pBuffer, int iSize)
{
    const int iFd = static_cast<int>(hSerial);
    const ssize_t iBytesRead = iFd < 0 ? -1 : ::read(iFd, pBuffer, static_cast<size_t>(iSize));
    if (iBytesRead > 0 || (iBytesRead < 0 && (errno == EAGAIN || errno == EINTR))) {
        iSystemError = 0;
        comerror = NO_ERROR;
        return iBytesRead > 0 ? static_cast<int>(iBytesRead) : 0;
    }
    // The end of a terminal whose other side has gone, or a failure.
    failRead(iFd < 0 ? EBADF : (iBytesRead < 0 ? errno : EIO));
    return 0;
}

void ComPort::cancelWait()
{
    bCancelled = true;
    const std::intptr_t hCancel = hWaitCancel.load();
    if (hCancel >= 0) {
        const eventfd_t one = 1;
        ::eventfd_write(static_cast<int>(hCancel), one);
    }
}

void ComPort::allowWaits()
{
    bCancelled = false;
    const std::intptr_t hCancel = hWaitCancel.load();
    eventfd_t count = 0;
    if (hCancel >= 0)
        ::eventfd_read(static_cast<int>(hCancel), &count);
}

bool ComPort::writeByte(unsigned char c)
{
    int iFd = static_cast<int>(hSerial);
    unsigned char szBuff[2] = {c, 0};

    pollfd pfd{iFd, POLLOUT, 0};
    int iReady = ::poll(&pfd, 1, BYTE_TIMEOUT_MS);
    bool bOk;
    if (iReady == 0 || (iReady < 0 && errno == EINTR)) {
        bOk = true;  // a time-out is not a failure; the byte is simply not sent
    } else if (iReady > 0 && (pfd.revents & POLLOUT)) {
        ssize_t iBytesWritten = ::write(iFd, szBuff, 1);
        bOk = iBytesWritten == 1 || (iBytesWritten < 0 && (errno == EAGAIN || errno == EINTR));
        bSent = bSent || iBytesWritten == 1;
    } else {
        bOk = false;
    }
    comerror = bOk ? NO_ERROR : WRITEBYTE_FAILED;
    return bOk;
}

void ComPort::flush()
{
    // The meter is only listened to: every capture flushes, and with nothing
    // sent there is nothing to wait for.
    if (!bSent)
        return;
    drainOutput(static_cast<int>(hSerial));
    bSent = false;
}

void ComPort::discardSystemInput()
{
    ::tcflush(static_cast<int>(hSerial), TCIFLUSH);
}

ComPort::OpenRefusal ComPort::getOpenRefusal() const
{
    switch (iSystemError) {
    case EBUSY:
        return REFUSED_IN_USE;
    case EACCES:
    case EPERM:
        return REFUSED_ACCESS;
    default:
        return REFUSED_OTHER;
    }
}

std::string ComPort::getSystemErrorText() const
{
    return std::strerror(iSystemError);
}
