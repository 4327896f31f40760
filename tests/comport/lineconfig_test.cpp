/*
 * Checks how a line setting written as text ends up in a termios structure, in two steps and
 * without opening a device. parseModeDefinition turns a mode string into LineSettings, where a
 * field the string does not name stays empty, and applyLineSettings writes the fields that are set
 * into a termios. The tables write Win32 codes as plain ints with KEEP for an empty field, and
 * field() turns them into the optionals that LineSettings holds. For each of the two functions one
 * test covers accepted input and another checks that refused input leaves the target as it was.
 */
#include "comport_linux.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

constexpr int KEEP = -1;  // the field is not named

// KEEP becomes an empty optional and every other number a set one, so a bad code such as -2 still
// counts as a named field.
std::optional<int> field(int i)
{
    return i == KEEP ? std::nullopt : std::optional<int>(i);
}

}  // namespace

TEST(ModeDefinition, ReadsTheModeCommandSyntax)
{
    struct Case {
        const char* lpDef;
        int iBaudrate, iByteSize, iStopBits, iParity;
    };
    // Stop bits and parity are expected as Win32 codes, not as the numbers in the string: stop=1
    // gives 0, stop=1.5 gives 1 and stop=2 gives 2, while n, o, e, m and s give parity 0 to 4.
    const Case cases[] = {
        {"baud=2400 parity=n data=8 stop=1", 2400, 8, 0, 0},
        {"stop=2 data=7 parity=e baud=9600", 9600, 7, 2, 2},
        {"BAUD=19200 Parity=O DATA=5 Stop=1.5", 19200, 5, 1, 1},
        {"parity=m", KEEP, KEEP, KEEP, 3},
        {"parity=S", KEEP, KEEP, KEEP, 4},
        {"baud=12345", 12345, KEEP, KEEP, KEEP},  // the port judges the rate
        {"  baud=300\tdata=6  ", 300, 6, KEEP, KEEP},
        {"2400,n,8,1", 2400, 8, 0, 0},
        {"9600,E,7,2", 9600, 7, 2, 2},
        {"110,o,5,1.5", 110, 5, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpDef);
        LineSettings settings;
        ASSERT_TRUE(parseModeDefinition(c.lpDef, settings));
        // Comparing optionals also checks that unnamed fields stay empty: "parity=m" must set
        // parity to 3 and leave the other three without a value.
        EXPECT_EQ(settings.iBaudrate, field(c.iBaudrate));
        EXPECT_EQ(settings.iByteSize, field(c.iByteSize));
        EXPECT_EQ(settings.iStopBits, field(c.iStopBits));
        EXPECT_EQ(settings.iParity, field(c.iParity));
    }
}

TEST(ModeDefinition, RejectsAnythingElseAndKeepsTheSettings)
{
    // "baud=1234567890" would fit an int and is refused all the same, while the unusual rate 12345
    // passes the parser in the test above.
    const char* const bad[] = {
        "", "   ", "baud", "baud=", "baud = 2400", "baud=24k", "baud=-2400",
        "baud=1234567890", "parity=x", "parity=no", "data=4", "data=9", "data=80",
        "stop=0", "stop=3", "stop=1.0", "speed=2400", "baud=2400 baud=4800",
        "baud=2400,parity=n", "xon=on", "2400,n,8", "2400,n,8,1,p", "2400,n,8,1,",
        ",n,8,1", "2400,,8,1", "2400 ,n,8,1", "2400,x,8,1", "2400,n,9,1", "2400,n,8,3",
    };
    for (const char* lpDef : bad) {
        SCOPED_TRACE(testing::Message() << '"' << lpDef << '"');
        LineSettings settings;
        // The preset rate catches a parser that stores as it goes: "2400,n,8" starts with a good
        // rate, but the 4800 must still be there after the refusal.
        settings.iBaudrate = 4800;
        EXPECT_FALSE(parseModeDefinition(lpDef, settings));
        EXPECT_EQ(settings.iBaudrate, 4800);
        // This asks whether a field is set, not what it holds, so a stored 0, the code for no
        // parity, would be noticed too.
        EXPECT_FALSE(settings.iByteSize || settings.iStopBits || settings.iParity);
    }
    LineSettings settings;
    EXPECT_FALSE(parseModeDefinition(nullptr, settings));
}

namespace {

// A line as a terminal starts out: 9600 baud, 8N1, cooked, with RTS/CTS.
termios cookedLine()
{
    termios tio{};
    // applyLineSettings must clear all of these input, output and local flags, but keep the four
    // control flags that stand beside CS8.
    tio.c_iflag = ICRNL | IXON | IXOFF | ISTRIP | INPCK;
    tio.c_oflag = OPOST | ONLCR;
    tio.c_lflag = ISIG | ICANON | ECHO;
    tio.c_cflag = CS8 | CREAD | CLOCAL | HUPCL | CRTSCTS;
    cfsetspeed(&tio, B9600);
    return tio;
}

LineSettings lineOf(int iBaudrate, int iByteSize, int iStopBits, int iParity)
{
    LineSettings settings;
    settings.iBaudrate = field(iBaudrate);
    settings.iByteSize = field(iByteSize);
    settings.iStopBits = field(iStopBits);
    settings.iParity = field(iParity);
    return settings;
}

}  // namespace

TEST(LineSettingsToTermios, MapsTheWin32Codes)
{
    // The mask holds every framing bit, so the comparison also proves that bits a row does not
    // list are clear: even parity must give PARENB without PARODD.
    const tcflag_t framing = CSIZE | CSTOPB | PARENB | PARODD | CMSPAR;
    struct Case {
        int iBaudrate, iByteSize, iStopBits, iParity;
        speed_t speed;
        tcflag_t cflag;
    };
    // CMSPAR makes the parity bit constant, and PARODD then chooses mark over space. Code 3
    // therefore expects PARODD with CMSPAR, and code 4 CMSPAR without PARODD.
    const Case cases[] = {
        {2400, 8, 0, 0, B2400, CS8},
        {9600, 7, 0, 1, B9600, CS7 | PARENB | PARODD},
        {9600, 7, 2, 2, B9600, CS7 | CSTOPB | PARENB},
        {300, 6, 0, 3, B300, CS6 | PARENB | PARODD | CMSPAR},
        {115200, 8, 2, 4, B115200, CS8 | CSTOPB | PARENB | CMSPAR},
        // CSTOPB sends one and a half stop bits with 5 data bits.
        {110, 5, 1, 0, B110, CS5 | CSTOPB},
        {50, 5, 0, 0, B50, CS5},
        // Fields a mode string leaves out stay as they were.
        {KEEP, KEEP, KEEP, 2, B9600, CS8 | PARENB},
        {4800, KEEP, KEEP, KEEP, B4800, CS8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iBaudrate << ',' << c.iByteSize << ','
                                        << c.iStopBits << ',' << c.iParity);
        termios tio = cookedLine();
        ASSERT_TRUE(applyLineSettings(tio, lineOf(c.iBaudrate, c.iByteSize, c.iStopBits,
                                                  c.iParity)));
        EXPECT_EQ(cfgetospeed(&tio), c.speed);
        EXPECT_EQ(cfgetispeed(&tio), c.speed);
        EXPECT_EQ(tio.c_cflag & framing, c.cflag);
        // Raw, and flow control and modem lines untouched.
        EXPECT_EQ(tio.c_iflag, 0u);
        EXPECT_EQ(tio.c_oflag, 0u);
        EXPECT_EQ(tio.c_lflag, 0u);
        EXPECT_EQ(tio.c_cflag & (CREAD | CLOCAL | HUPCL | CRTSCTS),
                  CREAD | CLOCAL | HUPCL | CRTSCTS);
    }
}

TEST(LineSettingsToTermios, RefusesWhatThePortCannotDo)
{
    struct Case {
        int iBaudrate, iByteSize, iStopBits, iParity;
    };
    // The negative codes are -2 and not -1, because -1 is KEEP and would leave the field out.
    const Case cases[] = {
        {12345, 8, 0, 0}, {0, 8, 0, 0}, {-2400, 8, 0, 0},
        {2400, 4, 0, 0}, {2400, 9, 0, 0}, {2400, 16, 0, 0},
        {2400, 8, 3, 0}, {2400, 8, -2, 0},
        {2400, 8, 0, 5}, {2400, 8, 0, -2},
        // Windows allows one and a half stop bits only with 5 data bits,
        // and two stop bits only with more.
        {2400, 8, 1, 0}, {2400, 5, 2, 0},
        // Fewer data bits under the two stop bits the line already has.
        {KEEP, 5, KEEP, KEEP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iBaudrate << ',' << c.iByteSize << ','
                                        << c.iStopBits << ',' << c.iParity);
        termios tio = cookedLine();
        // The last row needs this bit. Five data bits with one stop bit are accepted, as {50, 5,
        // 0, 0} shows above, but here the line already has two and the row does not change them.
        tio.c_cflag |= CSTOPB;
        const termios before = tio;
        EXPECT_FALSE(applyLineSettings(tio, lineOf(c.iBaudrate, c.iByteSize, c.iStopBits,
                                                   c.iParity)));
        // A refusal must come before the first change: {2400, 8, 0, 5} has a good rate and only a
        // bad parity, yet the speed must remain 9600.
        EXPECT_EQ(tio.c_cflag, before.c_cflag);
        EXPECT_EQ(tio.c_iflag, before.c_iflag);
        EXPECT_EQ(cfgetospeed(&tio), cfgetospeed(&before));
    }
}
