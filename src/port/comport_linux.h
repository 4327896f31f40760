#ifndef TALLYVOLT_COMPORT_LINUX_H
#define TALLYVOLT_COMPORT_LINUX_H

// The parts of the POSIX port layer that the tests check on their own:
// most need no device at all.

#include <termios.h>

#include <optional>
#include <string>

// Line settings in the Win32 codes that ComPort::init takes. An empty field
// leaves that setting as the port has it (a mode string may name a subset).
struct LineSettings {
    std::optional<int> iBaudrate;
    std::optional<int> iByteSize;
    std::optional<int> iStopBits;  // 0 one, 1 one and a half, 2 two
    std::optional<int> iParity;    // 0 none, 1 odd, 2 even, 3 mark, 4 space
};

// The folder named by TALLYVOLT_PORTS (an empty name too), or null when
// the variable is unset.
const char* portFolder();

// The device of port n: entry "com<n>" of sPortDir when that is given,
// otherwise COM1-32 = /dev/ttyS0-31, COM33-64 = /dev/ttyUSB0-31,
// COM65-96 = /dev/ttyACM0-31. Empty when the number names no device.
std::string comDevicePath(int port, const char* sPortDir);

// Reads a definition in the syntax of the Windows mode command,
// "baud=2400 parity=n data=8 stop=1" (any order and subset, keys and
// values in either case) or "2400,n,8,1". False for anything else.
bool parseModeDefinition(const char* lpDef, LineSettings& settings);

// The rate of a termios speed in bits per second; 0 for none it knows.
int baudrateOf(speed_t speed);

// Puts the line into raw 8-bit mode and sets the named fields, leaving flow
// control and the handshake lines as they are. False, with tio unchanged,
// when a value or combination has no termios form or would not be accepted
// by the Windows driver either.
bool applyLineSettings(termios& tio, const LineSettings& settings);

// After the line is set for the meter: no hardware flow control, DTR
// raised and RTS lowered, for the meter's optically isolated cable draws
// its power from them. 0, or the errno of the modem-line request that the
// device refused; a pseudo-terminal has no modem lines and answers ENOTTY
// or EINVAL, and is used all the same.
int setMeterHandshake(int iFd, bool bDtr, bool bRts);

#endif
