/*
 * Runs init() and mode() of ComPort on a pseudo-terminal and checks both what they report and how
 * the terminal is set afterwards. lineNow() reads the settings through the fixture's own slave
 * descriptor, so these checks do not rest on what ComPort says of itself. The tests follow the
 * line from the cooked state the fixture gives it, through accepted and refused settings, to the
 * state that close puts back. Each test opens the port before it sets anything on it and closes it
 * at the end.
 */
#include "comport.h"
#include "comport_linux.h"
#include "ptyportfixture.h"

#include <cerrno>
#include <cstring>

namespace {

// Compares field by field because a termios can hold padding, which a memcmp over the whole
// structure would include. c_cc is a plain byte array, so memcmp fits there.
void expectSameLine(const termios& a, const termios& b)
{
    EXPECT_EQ(a.c_iflag, b.c_iflag);
    EXPECT_EQ(a.c_oflag, b.c_oflag);
    EXPECT_EQ(a.c_cflag, b.c_cflag);
    EXPECT_EQ(a.c_lflag, b.c_lflag);
    EXPECT_EQ(cfgetispeed(&a), cfgetispeed(&b));
    EXPECT_EQ(cfgetospeed(&a), cfgetospeed(&b));
    EXPECT_EQ(std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc), 0);
}

}  // namespace

TEST_F(PtyPortTest, InitMakesARawLineAndCloseRestoresTheOldOne)
{
    // Taken before open, this is the fixture's cooked line at 9600 baud, which close must bring
    // back.
    const termios before = lineNow();
    ComPort com;
    ASSERT_TRUE(com.open(PORT));
    ASSERT_TRUE(com.init(2400, 8, 0, 0));
    EXPECT_EQ(com.getComError(), ComPort::NO_ERROR);
    EXPECT_STREQ(com.getComErrorString(), "");

    termios tio = lineNow();
    EXPECT_EQ(cfgetospeed(&tio), B2400);
    EXPECT_EQ(cfgetispeed(&tio), B2400);
    EXPECT_EQ(tio.c_cflag & (CSIZE | CSTOPB | PARENB), CS8);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ISTRIP | ICRNL | BRKINT), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    // Hardware flow control would let the driver raise RTS again.
    EXPECT_EQ(tio.c_cflag & CRTSCTS, 0u);
    // The fixture set 0 and 5, so these values show that init wrote them. With VMIN at 0 a read
    // that finds no bytes can return 0, which looks like end of file.
    EXPECT_EQ(tio.c_cc[VMIN], 1);
    EXPECT_EQ(tio.c_cc[VTIME], 0);

    // A second setting must not replace what close puts back.
    ASSERT_TRUE(com.mode("baud=9600"));
    com.close();
    expectSameLine(lineNow(), before);
}

TEST_F(PtyPortTest, RefusedBaudRateLeavesTheTimeoutsAlone)
{
    const termios before = lineNow();
    ComPort com;
    ASSERT_TRUE(com.open(PORT));
    EXPECT_FALSE(com.init(12345, 8, 0, 0));
    EXPECT_EQ(com.getComError(), ComPort::SETCOMMSTATE_FAILED);
    EXPECT_STREQ(com.getComErrorString(), "setStatus fehlgeschlagen");
    termios tio = lineNow();
    EXPECT_EQ(cfgetospeed(&tio), B9600);
    // VMIN and VTIME must still be the fixture's 0 and 5, not the 1 and 0 of a successful init: a
    // refused rate may not leave the line half set.
    EXPECT_EQ(tio.c_cc[VMIN], before.c_cc[VMIN]);
    EXPECT_EQ(tio.c_cc[VTIME], before.c_cc[VTIME]);
    com.close();
    expectSameLine(lineNow(), before);
}

TEST_F(PtyPortTest, FramingThePortDidNotTakeIsAFailure)
{
    // A pseudo-terminal keeps 8 data bits and no parity whatever it is
    // told, and says it succeeded.
    const termios before = lineNow();
    ComPort com;
    ASSERT_TRUE(com.open(PORT));
    // tcsetattr reports success when it could make any of the requested changes, so a refused
    // framing shows only when the settings are read back.
    EXPECT_FALSE(com.init(2400, 7, 0, 2));
    EXPECT_EQ(com.getComError(), ComPort::SETCOMMSTATE_FAILED);
    EXPECT_FALSE(com.mode("2400,e,7,1"));
    EXPECT_EQ(com.getComError(), ComPort::SETCOMMSTATE_FAILED);
    com.close();
    expectSameLine(lineNow(), before);
}

TEST_F(PtyPortTest, ModeSetsTheNamedSettings)
{
    struct Case {
        const char* lpDef;
        ComPort::ComError error;
        speed_t speed;  // what the line then runs at
    };
    // The rows share one open port, so their order matters: "data=8" expects the B4800 of the row
    // before it, and the refused rows the B1200 that "BAUD=1200" left. BUILDCOMMDCBA_FAILED stands
    // for a string that cannot be parsed, SETCOMMSTATE_FAILED for one that parses but that the
    // port does not take.
    const Case cases[] = {
        {"baud=4800 parity=n data=8 stop=1", ComPort::NO_ERROR, B4800},
        {"data=8", ComPort::NO_ERROR, B4800},
        {"19200,n,8,1", ComPort::NO_ERROR, B19200},
        {"BAUD=1200", ComPort::NO_ERROR, B1200},
        {"baud=1200 parity=x", ComPort::BUILDCOMMDCBA_FAILED, B1200},
        {"4800,n,8", ComPort::BUILDCOMMDCBA_FAILED, B1200},
        {"baud=12345", ComPort::SETCOMMSTATE_FAILED, B1200},
        {"baud=2400 data=8 parity=n stop=2", ComPort::NO_ERROR, B2400},
    };
    ComPort com;
    ASSERT_TRUE(com.open(PORT));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpDef);
        EXPECT_EQ(com.mode(c.lpDef), c.error == ComPort::NO_ERROR);
        EXPECT_EQ(com.getComError(), c.error);
        termios tio = lineNow();
        EXPECT_EQ(cfgetospeed(&tio), c.speed);
        if (c.error == ComPort::BUILDCOMMDCBA_FAILED) {
            EXPECT_STREQ(com.getComErrorString(), "buildDCB fehlgeschlagen");
        }
    }
    // The last row asked for two stop bits, so this shows that mode passes on framing as well as
    // speed.
    EXPECT_EQ(lineNow().c_cflag & CSTOPB, CSTOPB);
    com.close();
}

TEST_F(PtyPortTest, UnreadableSettingsFailInit)
{
    ComPort com;
    ASSERT_TRUE(com.open(PORT));
    // The hang-up comes after open, so the port holds a descriptor whose settings can no longer be
    // read. The string given to mode below is valid, so its error cannot come from parsing.
    pty.hangUp();
    EXPECT_FALSE(com.init(2400, 8, 0, 0));
    EXPECT_EQ(com.getComError(), ComPort::GETCOMMSTATE_FAILED);
    EXPECT_STREQ(com.getComErrorString(), "getStatus fehlgeschlagen");
    EXPECT_FALSE(com.mode("2400,n,8,1"));
    EXPECT_EQ(com.getComError(), ComPort::GETCOMMSTATE_FAILED);
    com.close();
}

// The meter's cable is powered from DTR against RTS. A pseudo-terminal has
// no modem lines: it refuses the requests, which shows that they are made,
// and the port is used all the same.
TEST_F(PtyPortTest, ModemLinesAreAskedForAndAPtyRefusingThemIsStillUsed)
{
    const int iRefused = setMeterHandshake(pty.slave(), true, false);
    EXPECT_TRUE(iRefused == ENOTTY || iRefused == EINVAL) << std::strerror(iRefused);

    ComPort com;
    ASSERT_TRUE(com.open(PORT));
    ASSERT_TRUE(com.init(2400, 8, 0, 0));
    EXPECT_EQ(com.getComError(), ComPort::NO_ERROR);
    // Resistance frames hold 0x11 and 0x13, XON and XOFF: they arrive.
    const unsigned char bytes[] = {0x11, 0x13, 0x2A};
    // The fixture's line starts with IXON and IXOFF on. Were they still set, the terminal would
    // swallow 0x11 and 0x13 as flow control and only 0x2A would arrive.
    pty.send(bytes, sizeof bytes);
    for (unsigned char b : bytes)
        EXPECT_EQ(com.readByte(), b);
    com.close();
}
