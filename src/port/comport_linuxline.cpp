// How a line is written down: the Win32 codes that ComPort::init takes and
// the syntax of the Windows mode command, turned into termios settings.

#include "comport_linux.h"

#include <cctype>
#include <cstring>

namespace {

// One pairing read in both directions: speedOf searches by rate and baudrateOf by termios
// constant, so a new entry in the table serves both.
struct Speed {
    int iBaudrate;
    speed_t speed;
};

constexpr Speed SPEEDS[] = {
    {50, B50}, {75, B75}, {110, B110}, {134, B134}, {150, B150}, {200, B200},
    {300, B300}, {600, B600}, {1200, B1200}, {1800, B1800}, {2400, B2400},
    {4800, B4800}, {9600, B9600}, {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800},
    {500000, B500000}, {576000, B576000}, {921600, B921600},
    {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

// Matches exactly and never rounds: a rate of 9601 is refused. The output is written only on a
// match.
bool speedOf(int iBaudrate, speed_t& speed)
{
    for (const Speed& s : SPEEDS) {
        if (s.iBaudrate == iBaudrate) {
            speed = s.speed;
            return true;
        }
    }
    return false;
}

// --- mode definition ----------------------------------------------------

bool equalsIgnoringCase(const char* s, size_t n, const char* sWord)
{
    size_t i = 0;
    for (; i < n && sWord[i]; ++i) {
        // Only s is lowered, so sWord must be given in lower case. The cast keeps a negative char
        // away from tolower, where it would be undefined.
        if (std::tolower(static_cast<unsigned char>(s[i])) != sWord[i])
            return false;
    }
    // Both must end together: against "baud", neither "bau" nor "bauds" passes.
    return i == n && sWord[i] == '\0';
}

bool parseBaudrate(const char* s, size_t n, LineSettings& settings)
{
    // Nine digits give at most 999999999, which cannot overflow a 32-bit int. Whether termios has
    // the rate is decided later by speedOf, so 12345 parses here and is refused in
    // applyLineSettings.
    if (n == 0 || n > 9)
        return false;
    int iBaudrate = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i])))
            return false;
        iBaudrate = iBaudrate * 10 + (s[i] - '0');
    }
    settings.iBaudrate = iBaudrate;
    return true;
}

bool parseParity(const char* s, size_t n, LineSettings& settings)
{
    static const char sCodes[] = "noems";  // in the order of the Win32 codes
    if (n != 1)
        return false;
    const char* p = std::strchr(sCodes, std::tolower(static_cast<unsigned char>(s[0])));
    // strchr also finds the terminator when asked for a NUL character, which would otherwise count
    // as code 5.
    if (!p || *p == '\0')
        return false;
    settings.iParity = static_cast<int>(p - sCodes);
    return true;
}

bool parseDataBits(const char* s, size_t n, LineSettings& settings)
{
    if (n != 1 || s[0] < '5' || s[0] > '8')
        return false;
    settings.iByteSize = s[0] - '0';
    return true;
}

bool parseStopBits(const char* s, size_t n, LineSettings& settings)
{
    // The stored value is a code and not a count: "1" becomes 0 and "2" stays 2.
    if (equalsIgnoringCase(s, n, "1"))
        settings.iStopBits = 0;
    else if (equalsIgnoringCase(s, n, "1.5"))
        settings.iStopBits = 1;
    else if (equalsIgnoringCase(s, n, "2"))
        settings.iStopBits = 2;
    else
        return false;
    return true;
}

using FieldParser = bool (*)(const char*, size_t, LineSettings&);

// "2400,n,8,1": all four fields, in the order of the old mode command.
bool parseShortForm(const char* s, LineSettings& settings)
{
    static const FieldParser parsers[] = {parseBaudrate, parseParity, parseDataBits,
                                          parseStopBits};
    size_t iField = 0;
    for (;;) {
        size_t n = std::strcspn(s, ",");
        // The count is tested before the table is indexed, so the trailing comma of "2400,n,8,1,"
        // fails here and not past the end of parsers. Blanks are not skipped: " n" has length 2
        // and parseParity refuses it.
        if (iField == 4 || !parsers[iField](s, n, settings))
            return false;
        ++iField;
        s += n;
        if (*s == '\0')
            return iField == 4;
        ++s;
    }
}

// "baud=2400 parity=n data=8 stop=1": each key at most once.
bool parseKeyForm(const char* s, LineSettings& settings)
{
    bool bAny = false;
    for (;;) {
        while (*s == ' ' || *s == '\t')
            ++s;
        if (*s == '\0')
            return bAny;
        size_t nKey = std::strcspn(s, "= \t");
        // The equals sign must touch the key; "baud = 2400" stops at the blank and fails.
        if (s[nKey] != '=')
            return false;
        const char* sValue = s + nKey + 1;
        size_t nValue = std::strcspn(sValue, " \t");
        FieldParser parser = nullptr;
        bool bSeen = false;
        if (equalsIgnoringCase(s, nKey, "baud")) {
            parser = parseBaudrate;
            // A filled field marks a repeated key, which works only because the caller passes in
            // settings that start empty.
            bSeen = settings.iBaudrate.has_value();
        } else if (equalsIgnoringCase(s, nKey, "parity")) {
            parser = parseParity;
            bSeen = settings.iParity.has_value();
        } else if (equalsIgnoringCase(s, nKey, "data")) {
            parser = parseDataBits;
            bSeen = settings.iByteSize.has_value();
        } else if (equalsIgnoringCase(s, nKey, "stop")) {
            parser = parseStopBits;
            bSeen = settings.iStopBits.has_value();
        }
        if (!parser || bSeen || !parser(sValue, nValue, settings))
            return false;
        bAny = true;
        s = sValue + nValue;
    }
}

}  // namespace

int baudrateOf(speed_t speed)
{
    for (const Speed& s : SPEEDS) {
        if (s.speed == speed)
            return s.iBaudrate;
    }
    return 0;
}

bool parseModeDefinition(const char* lpDef, LineSettings& settings)
{
    if (!lpDef)
        return false;
    // Parsing into a fresh record keeps the caller's settings whole when a later field fails. On
    // success they are replaced entirely, so fields not named become empty.
    LineSettings parsed;
    bool bOk = std::strchr(lpDef, ',') ? parseShortForm(lpDef, parsed)
                                       : parseKeyForm(lpDef, parsed);
    if (bOk)
        settings = parsed;
    return bOk;
}

bool applyLineSettings(termios& tio, const LineSettings& settings)
{
    // Without a named rate the present output speed is kept, and it is also given to the input
    // side below.
    speed_t speed = cfgetospeed(&tio);
    if (settings.iBaudrate && !speedOf(*settings.iBaudrate, speed))
        return false;

    static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    // Finds the present size by its bits: CS7 fails at 5 and 6 and stops at 7. CS8 is what remains
    // when the first three do not match.
    int iByteSize = 5;
    while (iByteSize < 8 && sizes[iByteSize - 5] != (tio.c_cflag & CSIZE))
        ++iByteSize;
    if (settings.iByteSize)
        iByteSize = *settings.iByteSize;
    if (iByteSize < 5 || iByteSize > 8)
        return false;

    // termios knows one stop bit or "more": CSTOPB sends one and a half
    // with 5 data bits and two otherwise, so the codes hold only in the
    // combinations that the Windows driver also accepts.
    int iStopBits = !(tio.c_cflag & CSTOPB) ? 0 : (tio.c_cflag & CSIZE) == CS5 ? 1 : 2;
    if (settings.iStopBits)
        iStopBits = *settings.iStopBits;
    bool bOneAndHalf = iByteSize == 5;
    // One and a half stop bits go with 5 data bits and two with the other sizes. Values kept from
    // the port count too: a line at 8 data bits and two stop bits refuses "data=5" alone, since
    // code 2 does not fit 5 bits.
    if (iStopBits < 0 || iStopBits > 2 || (iStopBits != 0 && (iStopBits == 1) != bOneAndHalf))
        return false;

    static const tcflag_t parities[] = {0, PARENB | PARODD, PARENB, PARENB | CMSPAR | PARODD,
                                        PARENB | CMSPAR};
    tcflag_t parity = tio.c_cflag & (PARENB | PARODD | CMSPAR);
    if (settings.iParity) {
        if (*settings.iParity < 0 || *settings.iParity > 4)
            return false;
        parity = parities[*settings.iParity];
    }

    // Raw: every byte as it came, all 8 bits, no echo, no line editing, no
    // CR/LF translation and no XON/XOFF (which would swallow 0x11 and 0x13).
    tio.c_iflag = 0;
    tio.c_oflag = 0;
    tio.c_lflag = 0;
    // The size is a field of several bits, so it must be cleared first: CS5 put over CS8 would
    // leave CS8. Other control flags, such as CRTSCTS and CLOCAL, stay as they were.
    tio.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR);
    tio.c_cflag |= CREAD | sizes[iByteSize - 5] | (iStopBits ? CSTOPB : 0) | parity;
    // Only the record changes here; the device follows once it is passed to tcsetattr.
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    return true;
}
