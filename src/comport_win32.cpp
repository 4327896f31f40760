// The port layer for Windows: the Win32 communications functions, which give
// exclusive access, raw bytes and the read time-out by themselves.

#include <windows.h>
// <windows.h> makes NO_ERROR a macro, which would rewrite ComPort::NO_ERROR.
#undef NO_ERROR

#include "comport.h"

#include <string>

namespace {

HANDLE handleOf(std::intptr_t hSerial)
{
    return reinterpret_cast<HANDLE>(hSerial);
}

// The port's current settings, in a record cleared first as the system
// asks, so that init and mode change only what they name.
bool readLine(HANDLE hPort, DCB& dcbSerialParams)
{
    dcbSerialParams = {};
    dcbSerialParams.DCBlength = sizeof(dcbSerialParams);
    return GetCommState(hPort, &dcbSerialParams) != 0;
}

// What init and mode share once the settings record holds the new line.
ComPort::ComError applyLine(HANDLE hPort, DCB& dcbSerialParams)
{
    if (!SetCommState(hPort, &dcbSerialParams))
        return ComPort::SETCOMMSTATE_FAILED;
    // Every call moves one byte, so each gives up after 10 * 1 + 50 = 60 ms.
    COMMTIMEOUTS timeouts = {};
    timeouts.ReadIntervalTimeout = 50;
    timeouts.ReadTotalTimeoutConstant = 50;
    timeouts.ReadTotalTimeoutMultiplier = 10;
    timeouts.WriteTotalTimeoutConstant = 50;
    timeouts.WriteTotalTimeoutMultiplier = 10;
    if (!SetCommTimeouts(hPort, &timeouts))
        return ComPort::SETCOMMTIMEOUT_FAILED;
    return ComPort::NO_ERROR;
}

}  // namespace

bool ComPort::open(int _port)
{
    port = _port;
    // The \\.\ form also reaches COM10 and above, which the plain name does not.
    std::string sPath = "\\\\.\\COM" + std::to_string(port);
    HANDLE hPort = CreateFileA(sPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    hSerial = reinterpret_cast<std::intptr_t>(hPort);
    if (hPort == INVALID_HANDLE_VALUE) {
        comerror = GetLastError() == ERROR_FILE_NOT_FOUND ? COMPORT_NOTEXISTS : OPEN_FAILED;
        return false;
    }
    comerror = NO_ERROR;
    return true;
}

void ComPort::close()
{
    CloseHandle(handleOf(hSerial));
}

bool ComPort::init(int baudrate, int bytesize, int stopbits, int parity)
{
    DCB dcbSerialParams;
    if (!readLine(handleOf(hSerial), dcbSerialParams)) {
        comerror = GETCOMMSTATE_FAILED;
        return false;
    }
    // Only the line itself; flow control, handshake lines and special
    // characters stay as the port has them.
    dcbSerialParams.BaudRate = static_cast<DWORD>(baudrate);
    dcbSerialParams.ByteSize = static_cast<BYTE>(bytesize);
    dcbSerialParams.StopBits = static_cast<BYTE>(stopbits);
    dcbSerialParams.Parity = static_cast<BYTE>(parity);
    comerror = applyLine(handleOf(hSerial), dcbSerialParams);
    return comerror == NO_ERROR;
}

bool ComPort::mode(const char* lpDef)
{
    DCB dcbSerialParams;
    if (!readLine(handleOf(hSerial), dcbSerialParams)) {
        comerror = GETCOMMSTATE_FAILED;
        return false;
    }
    if (!BuildCommDCBA(lpDef, &dcbSerialParams)) {
        comerror = BUILDCOMMDCBA_FAILED;
        return false;
    }
    comerror = applyLine(handleOf(hSerial), dcbSerialParams);
    return comerror == NO_ERROR;
}

unsigned char ComPort::readByte()
{
    const DWORD n = 1;
    unsigned char szBuff[n + 1] = {0};
    DWORD dwBytesRead = 0;
    ULONGLONG tStart = GetTickCount64();

    if (!ReadFile(handleOf(hSerial), szBuff, n, &dwBytesRead, nullptr)) {
        comerror = READBYTE_FAILED;
        // A removed adapter fails every read at once; sleep out the read
        // time-out so that a loop over it does not spin.
        ULONGLONG tSpent = GetTickCount64() - tStart;
        if (tSpent < 60)
            Sleep(static_cast<DWORD>(60 - tSpent));
        return 0;
    }
    // dwBytesRead is 0 after a time-out; the buffer then still holds 0.
    comerror = NO_ERROR;
    return szBuff[0];
}

bool ComPort::writeByte(unsigned char c)
{
    const DWORD n = 1;
    unsigned char szBuff[n + 1] = {c, 0};
    DWORD dwBytesWritten = 0;

    // A write that times out succeeds with fewer bytes written; that counts.
    if (!WriteFile(handleOf(hSerial), szBuff, n, &dwBytesWritten, nullptr)) {
        comerror = WRITEBYTE_FAILED;
        return false;
    }
    comerror = NO_ERROR;
    return true;
}

void ComPort::flush()
{
    // On a serial device this waits for the transmit side only; received
    // bytes stay queued.
    FlushFileBuffers(handleOf(hSerial));
}
