#ifndef TALLYVOLT_COMPORT_H
#define TALLYVOLT_COMPORT_H

#include <atomic>
#include <cstdint>
#include <string>

#include "serialline.h"

// One serial port of the machine, opened by its number. No operation throws:
// each reports bool (or a byte) and leaves the outcome in getComError().
//
// Calling order: open; then init or mode; then readByte, writeByte and flush
// in any number; then close. Each object is opened once. Nothing closes a
// port implicitly: an object destroyed while open leaves the port open.
//
// The platform part lives in comport_win32.cpp or comport_linux.cpp (the
// capture fuzzer has one that reads from memory); this header includes no
// system header.
class ComPort {
public:
    ComPort() = default;
    // Frees what cancelWait needs; the port itself stays as it is.
    ~ComPort();
    ComPort(const ComPort&) = delete;
    ComPort& operator=(const ComPort&) = delete;

    enum ComError : std::int32_t {
        NO_ERROR = 0,
        COMPORT_NOTEXISTS = 1,
        OPEN_FAILED = 2,
        GETCOMMSTATE_FAILED = 3,
        BUILDCOMMDCBA_FAILED = 4,
        SETCOMMSTATE_FAILED = 5,
        SETCOMMTIMEOUT_FAILED = 6,
        READBYTE_FAILED = 7,
        WRITEBYTE_FAILED = 8,
    };

    // Opens port _port exclusively. A port that does not exist gives
    // COMPORT_NOTEXISTS; one that exists but cannot be had (held by another
    // opener, no permission) gives OPEN_FAILED. getPort() returns _port
    // even after a failed open.
    bool open(int _port);
    // Puts back the line settings and time-outs that init or mode found,
    // then releases the port. The object is then closed for good: a second
    // close does nothing.
    void close();

    // stopbits and parity take the Win32 codes: stop bits 0 = one,
    // 1 = one and a half, 2 = two; parity 0 = none, 1 = odd, 2 = even,
    // 3 = mark, 4 = space. Also sets the time-outs of readByte/writeByte.
    bool init(int baudrate, int bytesize, int stopbits, int parity);
    // The same for a meter's line, with its modem lines raised or lowered
    // as it asks. A driver that cannot carry the framing (a pseudo-terminal
    // keeps 8 bits without parity) fails it, having taken what it could.
    bool init(const SerialLine& line);
    // Same as init, with the settings named by a definition string in the
    // syntax of the Windows mode command ("baud=2400 parity=n data=8 stop=1"
    // or "2400,n,8,1").
    bool mode(const char* lpDef);

    // Waits at most 60 ms for one byte. Returns the byte, or 0 when nothing
    // arrived within the 60 ms: a silent line is not an error and leaves
    // NO_ERROR. A received 0x00 and a silent line look the same; the meter
    // never sends 0x00. A failed read returns 0 with READBYTE_FAILED, and
    // takes the same 60 ms, so a loop over a dead port does not spin.
    // Bytes are taken from the system in blocks, as many as have arrived,
    // and handed out one per call; a byte that arrived before a failure is
    // still handed out first.
    unsigned char readByte();
    // Bytes already received and not yet handed out by readByte: that many
    // calls return at once, without asking the system.
    int queued() const { return iReceiveEnd - iReceiveNext; }
    // Those bytes themselves, oldest first, to look at before taking them;
    // valid until the next readByte or discardInput.
    const unsigned char* queuedBytes() const { return receiveBuffer + iReceiveNext; }
    // At 2400 baud a meter sends 240 bytes a second: one read takes in what
    // two seconds bring, so that the capture sees all that has arrived and
    // can take the newest frame of it.
    static constexpr int RECEIVE_SIZE = 512;
    // Gives up after 60 ms; a write that times out still counts as success.
    bool writeByte(unsigned char c);
    // Finishes sending; bytes already received stay to be read.
    void flush();
    // Throws away what has been received and not read yet.
    void discardInput();

    // Two readers, one interface: Windows reads each port in a thread of
    // its own (readAvailable, pause, readQueued, cancelWait, waitCancelled);
    // Linux waits on all ports' systemHandle at once and takes with
    // readQueued. On Linux no reader calls readAvailable, pause or
    // cancelWait, and the eventfd that cancelWait wakes is made only at the
    // first wait; pause is only Windows'.
    //
    // For a reader in a thread of its own, which takes bytes as they come:
    // waits at most iTimeoutMs until bytes have arrived and takes what has,
    // up to iSize, into pBuffer. Where the system can count the bytes for
    // the waiter (Windows), it waits for iWanted of them (the rest of a
    // frame), so that a frame wakes its reader once, not once a byte;
    // elsewhere for the first. Returns the
    // count; 0 for a silent line (NO_ERROR), a wait that cancelWait() ended,
    // or a failed read (READBYTE_FAILED with the system's error kept). A
    // line that has gone, a port that is closed, or a driver that ends a
    // read early with nothing, answers at once, so the rest of the time is
    // waited out: a reader over it does not spin. Not to be mixed with
    // readByte on the same port.
    int readAvailable(unsigned char* pBuffer, int iSize, int iTimeoutMs, int iWanted = 1);
    // From another thread: ends the wait of readAvailable now, and every
    // later one at once. For stopping the reader; it stays so.
    void cancelWait();
    // Waits iMs, or until cancelWait: a reader in a thread of its own that
    // knows when the next frame is whole sleeps until then.
    void pause(int iMs);
    // Lets waits wait again after cancelWait, once no reader waits: a port
    // probed at one line and then another gets a reader for each.
    void allowWaits();
    // For a reader that waits on many ports at once: takes what has arrived,
    // up to iSize, without waiting. 0 when nothing has (NO_ERROR) or the
    // read failed (READBYTE_FAILED: a line that has gone).
    int readQueued(unsigned char* pBuffer, int iSize);
    // What the system knows the port by (a file descriptor, a HANDLE), to
    // wait on it with others; -1 (INVALID_HANDLE_VALUE) while closed.
    std::intptr_t systemHandle() const { return hSerial; }
    bool waitCancelled() const { return bCancelled; }

    // The read and write time-outs: 10 ms for each byte asked for plus
    // 50 ms, and every call moves one byte, so a call gives up after 60 ms.
    // A reader learns within that time that a port is silent.
    static constexpr int TIMEOUT_PER_BYTE_MS = 10;
    static constexpr int TIMEOUT_CONSTANT_MS = 50;
    static constexpr int BYTE_TIMEOUT_MS = TIMEOUT_PER_BYTE_MS * 1 + TIMEOUT_CONSTANT_MS;

    int getPort() const { return port; }
    bool isOpen() const { return hSerial != -1; }
    ComError getComError() const { return comerror; }
    const char* getComErrorString() const;

    // Why an open gave OPEN_FAILED, as far as the system tells.
    enum OpenRefusal { REFUSED_IN_USE, REFUSED_ACCESS, REFUSED_OTHER };
    OpenRefusal getOpenRefusal() const;
    // The system's error number behind the last failed call (errno, or
    // GetLastError on Windows), and the system's own words for it.
    int getSystemError() const { return iSystemError; }
    std::string getSystemErrorText() const;

private:
    int port = 0;
    std::intptr_t hSerial = -1;  // Win32 HANDLE, or POSIX file descriptor
    ComError comerror = NO_ERROR;
    int iSystemError = 0;
    // The line settings found before init/mode, put back by close, so that a
    // probe leaves no trace on a port without a meter. Opaque here; the
    // platform file checks that its record fits.
    alignas(8) unsigned char lineBackup[128] = {};
    bool bLineSaved = false;
    // Since the last flush; a flush with nothing sent costs no system call.
    bool bSent = false;

    // A read that failed with the system's error iError: kept for the
    // message, and the port counts as failed until a read succeeds.
    void failRead(int iError)
    {
        iSystemError = iError;
        comerror = READBYTE_FAILED;
    }

    // Platform part of readByte: waits at most 60 ms until something has
    // arrived and takes all that has, up to RECEIVE_SIZE, into
    // receiveBuffer. Returns the count; 0 for a silent line (NO_ERROR) or a
    // failed read (READBYTE_FAILED, with the system's error kept).
    int receive();
    // Platform part of discardInput(): the system's queue.
    void discardSystemInput();
    unsigned char receiveBuffer[RECEIVE_SIZE] = {};
    std::atomic<bool> bCancelled{false};
    // What wakes a waiting readAvailable: an eventfd on Linux, the reading
    // thread on Windows; -1 until the first wait. Kept across a close and
    // open, which the reader itself does while another thread may cancel.
    std::atomic<std::intptr_t> hWaitCancel{-1};
    // Windows: the event of every read of readAvailable and readQueued,
    // made at the first; a port read a frame at a time would otherwise pay
    // for making and closing one a frame.
    std::intptr_t hReadDone = -1;
    // Windows: the wait the read time-outs are set for; 0 for readByte's
    // (init and mode set those).
    int iReadWaitMs = 0;
    int iReceiveNext = 0;
    int iReceiveEnd = 0;
};

#endif
