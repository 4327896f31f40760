/*
 * Decodes each of the 256 byte values singly with iconv and compares the character with the one
 * cp850ToWide gives.
 */
#include <gtest/gtest.h>

#include <iconv.h>

#include <cstring>
#include <string>

#include "codepage.h"

// The program's own table against the C library's.
TEST(CodePage850, TableIsTheSystemsCodePage850)
{
    // Naming the byte order keeps iconv from writing a byte-order mark first.
    iconv_t hConverter = iconv_open("UTF-32LE", "CP850");
    ASSERT_NE(hConverter, reinterpret_cast<iconv_t>(-1)) << "iconv knows no CP850";
    for (int b = 0; b < 256; ++b) {
        char cIn = static_cast<char>(b);
        unsigned char sOut[4] = {};
        char* pIn = &cIn;
        char* pOut = reinterpret_cast<char*>(sOut);
        size_t iInLeft = 1;
        size_t iOutLeft = sizeof sOut;
        ASSERT_NE(iconv(hConverter, &pIn, &iInLeft, &pOut, &iOutLeft), static_cast<size_t>(-1));
        // Lowest byte first: 0x84 gives E4 00 00 00, hence U+00E4.
        const char32_t expected = sOut[0] | sOut[1] << 8 | sOut[2] << 16 | sOut[3] << 24;
        EXPECT_EQ(static_cast<char32_t>(cp850ToWide(std::string(1, cIn))[0]), expected)
            << "byte " << b;
    }
    iconv_close(hConverter);
}
