#include "jsonline.h"

#include <cstdio>

#include <charconv>
#include <cmath>
#include <cstring>

#include "consoletext.h"
#include "isotime.h"
#include "units.h"

namespace {

void putString(std::string& sOut, const char* pText)
{
    static const char HEX[] = "0123456789abcdef";
    sOut += '"';
    for (unsigned char c : cp850ToUtf8(pText)) {
        if (c == '"' || c == '\\') {
            sOut += '\\';
            sOut += static_cast<char>(c);
        } else if (c < 0x20) {
            sOut += "\\u00";
            sOut += HEX[c >> 4];
            sOut += HEX[c & 0x0F];
        } else {
            sOut += static_cast<char>(c);
        }
    }
    sOut += '"';
}

// The shortest text that reads back as the same double, and in every
// locale with a point.
void putNumber(std::string& sOut, double dValue)
{
    char sDigits[32];
    const auto result = std::to_chars(sDigits, sDigits + sizeof sDigits, dValue);
    sOut.append(sDigits, result.ptr);
}

// Milliseconds as seconds with three decimals, exact where a double would
// not be.
void putSeconds(std::string& sOut, long long iMs)
{
    unsigned long long nMagnitude = static_cast<unsigned long long>(iMs);
    if (iMs < 0) {
        sOut += '-';
        nMagnitude = 0 - nMagnitude;
    }
    const unsigned nFraction = static_cast<unsigned>(nMagnitude % 1000);
    sOut += std::to_string(nMagnitude / 1000);
    sOut += '.';
    sOut += static_cast<char>('0' + nFraction / 100);
    sOut += static_cast<char>('0' + nFraction / 10 % 10);
    sOut += static_cast<char>('0' + nFraction % 10);
}

// The annunciators, which the meter gives separated by blanks, as a list.
void putInfo(std::string& sOut, const char* pInfo)
{
    sOut += '[';
    bool bFirst = true;
    for (const char* p = pInfo; *p != '\0';) {
        const std::size_t nName = std::strcspn(p, " ");
        if (nName > 0) {
            if (!bFirst)
                sOut += ',';
            putString(sOut, std::string(p, nName).c_str());
            bFirst = false;
        }
        p += nName;
        if (*p == ' ')
            ++p;
    }
    sOut += ']';
}

// The unit as its readers write it: the meter's "my" is the micro sign.
// Ohm stays Ohm, as in the log.
std::string unitText(const char* pUnit)
{
    if (std::strncmp(pUnit, units::MICRO, 2) == 0 && pUnit[2] != '\0')
        return std::string("\xE6") + (pUnit + 2);  // code page 850: micro sign
    return pUnit;
}

// The meter's fields, without the braces around them.
void putMeterFields(std::string& sOut, const Meter& meter)
{
    sOut += "\"port\":";
    putString(sOut, ("COM" + std::to_string(meter.getPort())).c_str());
    sOut += ",\"value\":";
    const Reading& reading = meter.reading();
    const double dValue = reading.dValue;
    if (meter.silent()) {
        // Its last reading is old: nothing of it stands for now.
        sOut += "null,\"stale\":true,\"unit\":\"\",\"current\":\"\",\"info\":[]";
    } else {
        if (reading.shown == Reading::TEXT) {
            sOut += "null,\"display\":";
            putString(sOut, reading.sDisplay);
        } else if (std::isfinite(dValue)) {
            putNumber(sOut, dValue);
        } else {
            // JSON has no infinity; the meter's L says only which side.
            sOut += "null";
            if (std::isinf(dValue))
                sOut += dValue > 0 ? ",\"overload\":\"+\"" : ",\"overload\":\"-\"";
        }
        sOut += ",\"unit\":";
        putString(sOut, unitText(reading.sUnit).c_str());
        sOut += ",\"current\":";
        putString(sOut, reading.sCurrent);
        sOut += ",\"info\":";
        putInfo(sOut, reading.sInfo);
    }
    sOut += ",\"kind\":";
    putString(sOut, meter.kindText());
}

void putMeter(std::string& sOut, const Meter& meter)
{
    sOut += '{';
    putMeterFields(sOut, meter);
    sOut += '}';
}

}  // namespace

std::string jsonLine(long iNumber, Milliseconds wallTime, Milliseconds elapsed, MeterIter first,
                     MeterIter end)
{
    std::string sOut = "{\"n\":" + std::to_string(iNumber) + ",\"time\":";
    putString(sOut, isoLocalTime(wallTime).c_str());
    sOut += ",\"elapsed\":";
    putSeconds(sOut, elapsed.iValue);
    sOut += ",\"meters\":[";
    for (MeterIter it = first; it != end; ++it) {
        if (it != first)
            sOut += ',';
        putMeter(sOut, **it);
    }
    sOut += "]}";
    return sOut;
}

std::string jsonReading(const std::string& sTime, const Meter& meter)
{
    std::string sOut = "{\"time\":";
    putString(sOut, sTime.c_str());
    sOut += ',';
    putMeterFields(sOut, meter);
    sOut += '}';
    return sOut;
}

std::string jsonString(const char* pText)
{
    std::string sOut;
    putString(sOut, pText);
    return sOut;
}

std::string jsonNumber(double dValue)
{
    std::string sOut;
    putNumber(sOut, dValue);
    return sOut;
}

std::string jsonSeconds(long long iMs)
{
    std::string sOut;
    putSeconds(sOut, iMs);
    return sOut;
}

std::string jsonUnit(const char* pUnit)
{
    std::string sOut;
    putString(sOut, unitText(pUnit).c_str());
    return sOut;
}

std::string asciiJson(const std::string& sUtf8)
{
    std::string sAscii;
    for (std::size_t i = 0; i < sUtf8.size();) {
        const unsigned char c = static_cast<unsigned char>(sUtf8[i]);
        if (c < 0x80) {
            sAscii += static_cast<char>(c);
            ++i;
            continue;
        }
        // The length of the sequence from its first byte; the text is the
        // program's own UTF-8, so its sequences are whole.
        const int nBytes = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        unsigned long lCode = c & (0xFF >> (nBytes + 1));
        for (int k = 1; k < nBytes && i + k < sUtf8.size(); ++k)
            lCode = (lCode << 6) | (static_cast<unsigned char>(sUtf8[i + k]) & 0x3F);
        i += static_cast<std::size_t>(nBytes);
        char sEscape[32];
        if (lCode >= 0x10000) {
            lCode -= 0x10000;
            std::snprintf(sEscape, sizeof sEscape, "\\u%04lx\\u%04lx", 0xD800 + (lCode >> 10),
                          0xDC00 + (lCode & 0x3FF));
        } else {
            std::snprintf(sEscape, sizeof sEscape, "\\u%04lx", lCode);
        }
        sAscii += sEscape;
    }
    return sAscii;
}
