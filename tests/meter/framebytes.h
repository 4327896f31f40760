/*
 * Turns frames into hex text and back, so that tests can write and compare them readably.
 */
#ifndef TALLYVOLT_TEST_FRAMEBYTES_H
#define TALLYVOLT_TEST_FRAMEBYTES_H

#include "frameencoder.h"

#include <cstdio>
#include <string>

// A frame written as hex bytes, "2b 33 39 ...", as tables show them best.
inline Frame frameOf(const char* pHex)
{
    Frame frame{};
    for (unsigned char& byte : frame) {
        unsigned int iByte = 0;
        int nRead = 0;
        // %n gives the characters consumed, which moves the text on. When the text runs out both
        // stay 0, so the remaining bytes become zero.
        std::sscanf(pHex, "%2x%n", &iByte, &nRead);
        byte = static_cast<unsigned char>(iByte);
        pHex += nRead;
        while (*pHex == ' ')
            ++pHex;
    }
    return frame;
}

inline std::string hexOf(const Frame& frame)
{
    std::string text;
    char sByte[4];
    for (unsigned char byte : frame) {
        std::snprintf(sByte, sizeof sByte, "%02x", byte);
        text += (text.empty() ? "" : " ") + std::string(sByte);
    }
    return text;
}

#endif
