// The port layer for Windows: the Win32 communications functions, which give
// exclusive access, raw bytes and the read time-out by themselves.

#include <windows.h>
// <windows.h> makes NO_ERROR a macro, which would rewrite ComPort::NO_ERROR.
#undef NO_ERROR

#include "comport.h"
#include "systemerror.h"

#include <cstring>
#include <string>

namespace {

// A read that finds nothing queued asks for one byte, so it gives up after
// the time-out of one byte.
constexpr DWORD BYTE_TIMEOUT_MS = ComPort::BYTE_TIMEOUT_MS;

HANDLE handleOf(std::intptr_t hSerial)
{
    return reinterpret_cast<HANDLE>(hSerial);
}

const std::intptr_t NO_HANDLE = reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE);

// What the port had before the first init or mode, for close to put back:
// a port probed for a meter that is not there is left as it was found.
struct SavedLine {
    DCB dcb;
    COMMTIMEOUTS timeouts;
};

// The port's current settings, in a record cleared first as the system
// asks, so that init and mode change only what they name.
bool readLine(HANDLE hPort, DCB& dcbSerialParams)
{
    dcbSerialParams = {};
    dcbSerialParams.DCBlength = sizeof(dcbSerialParams);
    return GetCommState(hPort, &dcbSerialParams) != 0;
}

// Called with the settings just read, before anything is changed.
template <std::size_t size>
void saveLine(HANDLE hPort, const DCB& dcbFound, unsigned char (&lineBackup)[size],
              bool& bLineSaved)
{
    static_assert(sizeof(SavedLine) <= size, "the saved line settings must fit lineBackup");
    if (bLineSaved)
        return;
    SavedLine saved{};
    saved.dcb = dcbFound;
    if (!GetCommTimeouts(hPort, &saved.timeouts))
        return;
    std::memcpy(lineBackup, &saved, sizeof saved);
    bLineSaved = true;
}

// Everything besides the line's framing, whatever the port's last user
// left: "mode COM3 xon=on" before the run would otherwise swallow the
// bytes 0x11 and 0x13 of the meter's frames (in resistance mode), a DSR
// flow control or sensitivity would hold back or drop bytes of a cable
// without those lines, and an error would stop all reading until cleared.
// The meter's optically isolated cable draws its power from DTR (raised)
// against RTS (lowered).
void setMeterHandshake(DCB& dcb, bool bDtr, bool bRts)
{
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = bDtr ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fTXContinueOnXoff = TRUE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fRtsControl = bRts ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
    dcb.fAbortOnError = FALSE;
}

// What init and mode share once the settings record holds the new line.
ComPort::ComError applyLine(HANDLE hPort, DCB& dcbSerialParams)
{
    if (!SetCommState(hPort, &dcbSerialParams))
        return ComPort::SETCOMMSTATE_FAILED;
    COMMTIMEOUTS timeouts = {};
    timeouts.ReadIntervalTimeout = ComPort::TIMEOUT_CONSTANT_MS;
    timeouts.ReadTotalTimeoutConstant = ComPort::TIMEOUT_CONSTANT_MS;
    timeouts.ReadTotalTimeoutMultiplier = ComPort::TIMEOUT_PER_BYTE_MS;
    timeouts.WriteTotalTimeoutConstant = ComPort::TIMEOUT_CONSTANT_MS;
    timeouts.WriteTotalTimeoutMultiplier = ComPort::TIMEOUT_PER_BYTE_MS;
    if (!SetCommTimeouts(hPort, &timeouts))
        return ComPort::SETCOMMTIMEOUT_FAILED;
    return ComPort::NO_ERROR;
}

// The port is opened for overlapped transfers, so that a reader waiting
// in its own thread can be woken by another: a synchronous read on a
// serial port cannot be ended from outside everywhere (not under Wine).
// Every transfer is started, then waited for here; the port's time-outs
// still end it. hCancel, when given, ends the wait early: the transfer is
// then cancelled and counts as done with what it had. hDone, when given, is
// the event the transfer signals (reset here); else one is made for it.
bool transfer(HANDLE hPort, bool bRead, void* pBuffer, DWORD n, DWORD& dwDone,
              HANDLE hCancel = nullptr, HANDLE hDone = nullptr)
{
    dwDone = 0;
    OVERLAPPED overlapped = {};
    overlapped.hEvent = hDone ? hDone : CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!overlapped.hEvent)
        return false;
    if (hDone)
        ResetEvent(hDone);
    BOOL bOk = bRead ? ReadFile(hPort, pBuffer, n, nullptr, &overlapped)
                     : WriteFile(hPort, pBuffer, n, nullptr, &overlapped);
    if (!bOk && GetLastError() == ERROR_IO_PENDING) {
        HANDLE handles[2] = {overlapped.hEvent, hCancel};
        const DWORD dwWhich =
            WaitForMultipleObjects(hCancel ? 2 : 1, handles, FALSE, INFINITE);
        if (dwWhich != WAIT_OBJECT_0)
            CancelIo(hPort);
        bOk = TRUE;
    }
    if (bOk)
        bOk = GetOverlappedResult(hPort, &overlapped, &dwDone, TRUE);
    const DWORD dwError = GetLastError();
    if (!hDone)
        CloseHandle(overlapped.hEvent);
    SetLastError(dwError);
    return bOk != 0 || dwError == ERROR_OPERATION_ABORTED;
}

// A read that ends early without a byte (a removed adapter, a line whose
// other end has gone) would come back at once for ever: the rest of the
// read time-out is slept, so that a loop over such a port does not spin.
void waitOutReadTimeout(ULONGLONG tStart)
{
    ULONGLONG tSpent = GetTickCount64() - tStart;
    if (tSpent < BYTE_TIMEOUT_MS)
        Sleep(static_cast<DWORD>(BYTE_TIMEOUT_MS - tSpent));
}

// The bytes the port's queue holds. A line whose other end has gone (an
// adapter pulled, under Wine a terminal hung up) fails this query at once,
// while a read on it may spin in the driver for its whole time-out: false,
// the reason in GetLastError().
bool inQueue(HANDLE hPort, DWORD& dwQueued)
{
    DWORD dwErrors = 0;
    COMSTAT status = {};
    if (!ClearCommError(hPort, &dwErrors, &status))
        return false;
    dwQueued = status.cbInQue;
    return true;
}

}  // namespace

bool ComPort::open(int _port)
{
    port = _port;
    bLineSaved = false;
    bSent = false;
    iReadWaitMs = 0;
    iReceiveNext = iReceiveEnd = 0;
    // The \\.\ form also reaches COM10 and above, which the plain name does not.
    std::string sPath = "\\\\.\\COM" + std::to_string(port);
    HANDLE hPort = CreateFileA(sPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED,
                               nullptr);
    hSerial = reinterpret_cast<std::intptr_t>(hPort);
    if (hPort == INVALID_HANDLE_VALUE) {
        iSystemError = static_cast<int>(GetLastError());
        comerror = iSystemError == ERROR_FILE_NOT_FOUND ? COMPORT_NOTEXISTS : OPEN_FAILED;
        return false;
    }
    iSystemError = 0;
    comerror = NO_ERROR;
    return true;
}

void ComPort::close()
{
    if (hSerial == NO_HANDLE)
        return;
    HANDLE hPort = handleOf(hSerial);
    if (bLineSaved) {
        SavedLine saved;
        std::memcpy(&saved, lineBackup, sizeof saved);
        SetCommState(hPort, &saved.dcb);
        SetCommTimeouts(hPort, &saved.timeouts);
        bLineSaved = false;
    }
    CloseHandle(hPort);
    hSerial = NO_HANDLE;
    bSent = false;
    iReceiveNext = iReceiveEnd = 0;
}

bool ComPort::init(const SerialLine& line)
{
    DCB dcbSerialParams;
    if (!readLine(handleOf(hSerial), dcbSerialParams)) {
        iSystemError = static_cast<int>(GetLastError());
        comerror = GETCOMMSTATE_FAILED;
        return false;
    }
    saveLine(handleOf(hSerial), dcbSerialParams, lineBackup, bLineSaved);
    dcbSerialParams.BaudRate = static_cast<DWORD>(line.iBaud);
    dcbSerialParams.ByteSize = static_cast<BYTE>(line.iDataBits);
    dcbSerialParams.StopBits = static_cast<BYTE>(line.iStopBits);
    dcbSerialParams.Parity = static_cast<BYTE>(line.iParity);
    setMeterHandshake(dcbSerialParams, line.bDtr, line.bRts);
    comerror = applyLine(handleOf(hSerial), dcbSerialParams);
    iSystemError = comerror == NO_ERROR ? 0 : static_cast<int>(GetLastError());
    iReadWaitMs = 0;
    return comerror == NO_ERROR;
}

bool ComPort::mode(const char* lpDef)
{
    DCB dcbSerialParams;
    if (!readLine(handleOf(hSerial), dcbSerialParams)) {
        iSystemError = static_cast<int>(GetLastError());
        comerror = GETCOMMSTATE_FAILED;
        return false;
    }
    saveLine(handleOf(hSerial), dcbSerialParams, lineBackup, bLineSaved);
    if (!BuildCommDCBA(lpDef, &dcbSerialParams)) {
        iSystemError = static_cast<int>(GetLastError());
        comerror = BUILDCOMMDCBA_FAILED;
        return false;
    }
    comerror = applyLine(handleOf(hSerial), dcbSerialParams);
    iSystemError = comerror == NO_ERROR ? 0 : static_cast<int>(GetLastError());
    iReadWaitMs = 0;
    return comerror == NO_ERROR;
}

int ComPort::receive()
{
    DWORD dwBytesRead = 0;
    const ULONGLONG tStart = GetTickCount64();

    // A line that has gone is not even read.
    DWORD n = 0;
    if (!inQueue(handleOf(hSerial), n)) {
        failRead(static_cast<int>(GetLastError()));
        waitOutReadTimeout(tStart);
        return 0;
    }
    // What is queued comes back at once; with nothing queued, one byte is
    // asked for, and the time-outs give it BYTE_TIMEOUT_MS to come.
    if (n < 1)
        n = 1;
    if (n > RECEIVE_SIZE)
        n = RECEIVE_SIZE;
    if (!transfer(handleOf(hSerial), true, receiveBuffer, n, dwBytesRead)) {
        failRead(static_cast<int>(GetLastError()));
        waitOutReadTimeout(tStart);
        return 0;
    }
    // dwBytesRead is 0 after a time-out.
    if (dwBytesRead == 0)
        waitOutReadTimeout(tStart);
    iSystemError = 0;
    comerror = NO_ERROR;
    return static_cast<int>(dwBytesRead);
}

ComPort::~ComPort()
{
    const std::intptr_t hCancel = hWaitCancel.load();
    if (hCancel != -1)
        CloseHandle(reinterpret_cast<HANDLE>(hCancel));
    if (hReadDone != -1)
        CloseHandle(reinterpret_cast<HANDLE>(hReadDone));
}

namespace {

// Made by the reading thread before it looks at the flag: cancelWait sets
// the flag first and then sets whatever event it finds, so one of the two
// is always seen.
HANDLE eventOf(std::atomic<std::intptr_t>& hId)
{
    std::intptr_t hEventId = hId.load();
    if (hEventId == -1) {
        hEventId = reinterpret_cast<std::intptr_t>(CreateEventA(nullptr, TRUE, FALSE, nullptr));
        hId.store(hEventId);
    }
    return reinterpret_cast<HANDLE>(hEventId);
}

HANDLE eventOf(std::intptr_t& hId)
{
    if (hId == -1)
        hId = reinterpret_cast<std::intptr_t>(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    return reinterpret_cast<HANDLE>(hId);
}

}  // namespace

void ComPort::pause(int iMs)
{
    HANDLE hCancel = eventOf(hWaitCancel);
    if (iMs > 0 && !bCancelled)
        WaitForSingleObject(hCancel, static_cast<DWORD>(iMs));
}

int ComPort::readQueued(unsigned char* pBuffer, int iSize)
{
    if (hSerial == NO_HANDLE) {
        failRead(ERROR_INVALID_HANDLE);
        return 0;
    }
    HANDLE hPort = handleOf(hSerial);
    // Only the bytes the queue holds are asked for: a read of more would
    // wait for them. (The time-outs that make a read take what has come
    // and return do not, under Wine, return from an overlapped read of a
    // silent line: it waits for ever.)
    DWORD dwQueued = 0;
    if (!inQueue(hPort, dwQueued)) {
        failRead(static_cast<int>(GetLastError()));
        return 0;
    }
    iSystemError = 0;
    comerror = NO_ERROR;
    const DWORD n = dwQueued < static_cast<DWORD>(iSize) ? dwQueued : static_cast<DWORD>(iSize);
    if (n == 0)
        return 0;
    DWORD dwBytesRead = 0;
    if (!transfer(hPort, true, pBuffer, n, dwBytesRead, eventOf(hWaitCancel),
                  eventOf(hReadDone))) {
        failRead(static_cast<int>(GetLastError()));
        return 0;
    }
    return static_cast<int>(dwBytesRead);
}

int ComPort::readAvailable(unsigned char* pBuffer, int iSize, int iTimeoutMs, int iWanted)
{
    const ULONGLONG tStart = GetTickCount64();
    HANDLE hCancel = eventOf(hWaitCancel);
    auto waitOut = [&] {
        const ULONGLONG tSpent = GetTickCount64() - tStart;
        if (tSpent < static_cast<ULONGLONG>(iTimeoutMs) && !bCancelled)
            WaitForSingleObject(hCancel, static_cast<DWORD>(iTimeoutMs - tSpent));
    };
    if (bCancelled)
        return 0;
    if (hSerial == NO_HANDLE) {
        failRead(ERROR_INVALID_HANDLE);
        waitOut();
        return 0;
    }
    HANDLE hPort = handleOf(hSerial);
    DWORD dwQueued = 0;
    if (!inQueue(hPort, dwQueued)) {
        failRead(static_cast<int>(GetLastError()));
        waitOut();
        return 0;
    }
    // What is queued comes at once; otherwise the bytes asked for, and the
    // time-outs give them the whole wait to come. (Waiting for
    // a comm event instead does not wait on every driver: under Wine it
    // comes back at once from a line that is silent.)
    if (iReadWaitMs != iTimeoutMs) {
        COMMTIMEOUTS timeouts = {};
        timeouts.ReadTotalTimeoutConstant = static_cast<DWORD>(iTimeoutMs);
        timeouts.WriteTotalTimeoutConstant = ComPort::TIMEOUT_CONSTANT_MS;
        timeouts.WriteTotalTimeoutMultiplier = ComPort::TIMEOUT_PER_BYTE_MS;
        if (SetCommTimeouts(hPort, &timeouts))
            iReadWaitMs = iTimeoutMs;
    }
    // At least what the reader waits for (the rest of a frame), so that a
    // frame costs one wake-up and not one a byte.
    DWORD n = dwQueued > static_cast<DWORD>(iWanted) ? dwQueued : static_cast<DWORD>(iWanted);
    if (n > static_cast<DWORD>(iSize))
        n = static_cast<DWORD>(iSize);
    DWORD dwBytesRead = 0;
    if (!transfer(hPort, true, pBuffer, n, dwBytesRead, hCancel, eventOf(hReadDone))) {
        failRead(static_cast<int>(GetLastError()));
        waitOut();
        return 0;
    }
    iSystemError = 0;
    comerror = NO_ERROR;
    // A read that came back before its time with nothing and no error (a
    // driver may do so) would otherwise be asked again at once, for ever.
    if (dwBytesRead == 0)
        waitOut();
    return static_cast<int>(dwBytesRead);
}

void ComPort::cancelWait()
{
    bCancelled = true;
    const std::intptr_t hCancel = hWaitCancel.load();
    if (hCancel != -1)
        SetEvent(reinterpret_cast<HANDLE>(hCancel));
}

void ComPort::allowWaits()
{
    bCancelled = false;
    const std::intptr_t hCancel = hWaitCancel.load();
    if (hCancel != -1)
        ResetEvent(reinterpret_cast<HANDLE>(hCancel));
}

bool ComPort::writeByte(unsigned char c)
{
    const DWORD n = 1;
    unsigned char szBuff[n + 1] = {c, 0};
    DWORD dwBytesWritten = 0;

    // A write that times out succeeds with fewer bytes written; that counts.
    if (!transfer(handleOf(hSerial), false, szBuff, n, dwBytesWritten)) {
        iSystemError = static_cast<int>(GetLastError());
        comerror = WRITEBYTE_FAILED;
        return false;
    }
    bSent = bSent || dwBytesWritten > 0;
    iSystemError = 0;
    comerror = NO_ERROR;
    return true;
}

void ComPort::flush()
{
    // On a serial device this waits for the transmit side only; received
    // bytes stay queued. Every capture flushes; the meter is only listened
    // to, so mostly there is nothing to wait for.
    if (!bSent)
        return;
    FlushFileBuffers(handleOf(hSerial));
    bSent = false;
}

void ComPort::discardSystemInput()
{
    PurgeComm(handleOf(hSerial), PURGE_RXCLEAR);
}

ComPort::OpenRefusal ComPort::getOpenRefusal() const
{
    // Windows opens a serial port for one program at a time and answers
    // any other opener with "access denied".
    switch (iSystemError) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return REFUSED_IN_USE;
    default:
        return REFUSED_OTHER;
    }
}

std::string ComPort::getSystemErrorText() const
{
    return systemErrorText(iSystemError);
}
