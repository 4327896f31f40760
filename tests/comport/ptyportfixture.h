#ifndef TALLYVOLT_TEST_PTYPORTFIXTURE_H
#define TALLYVOLT_TEST_PTYPORTFIXTURE_H

#include "ptypair.h"

#include <gtest/gtest.h>
#include <termios.h>

// Port PORT of a private port folder is a pseudo-terminal whose line starts
// out as a terminal's does (echo, line editing, CR/LF translation, XON/XOFF),
// with ISTRIP added so that a lost eighth bit shows: whatever ComPort does not
// switch off gets in the way of the bytes.
class PtyPortTest : public ::testing::Test {
protected:
    static constexpr int PORT = 7;

    PtyPortTest()
    {
        ports.link(PORT, pty.slavePath());
        termios tio = lineNow();
        tio.c_iflag = ICRNL | IXON | IXOFF | ISTRIP | BRKINT;
        tio.c_oflag = OPOST | ONLCR;
        tio.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN;
        tio.c_cflag |= CRTSCTS | HUPCL;
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 5;
        cfsetspeed(&tio, B9600);
        tcsetattr(pty.slave(), TCSANOW, &tio);
    }

    // The line as the terminal has it now, whoever set it.
    termios lineNow() const
    {
        termios tio{};
        tcgetattr(pty.slave(), &tio);
        return tio;
    }

    PortDir ports;
    PtyPair pty;
};

#endif
