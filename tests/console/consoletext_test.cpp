#include "consoletext.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <iostream>
#include <set>
#include <streambuf>
#include <string>

namespace {

struct Cp850Case {
    std::string sCp850;
    std::string sUtf8;
};

TEST(Cp850ToUtf8, GermanLettersAndSigns)
{
    const Cp850Case cases[] = {
        {"\x81", "\xc3\xbc"},          // ü
        {"\x84", "\xc3\xa4"},          // ä
        {"\x94", "\xc3\xb6"},          // ö
        {"\x8e", "\xc3\x84"},          // Ä
        {"\x99", "\xc3\x96"},          // Ö
        {"\x9a", "\xc3\x9c"},          // Ü
        {"\xe1", "\xc3\x9f"},          // ß
        {"\xf8", "\xc2\xb0"},          // degree sign
        {"\xe6", "\xc2\xb5"},          // micro sign
        {"\xb0", "\xe2\x96\x91"},      // light shade, a box-drawing block
        {"\xff", "\xc2\xa0"},          // no-break space
        {"Messung l\x84uft, 21.5 \xf8" "C", "Messung l\xc3\xa4uft, 21.5 \xc2\xb0" "C"},
        // Control bytes drive the console (the spinner's backspace) and must
        // not become pictures.
        {std::string("\0\x08\t\n\r\x1a\x1b\x7f", 8), std::string("\0\x08\t\n\r\x1a\x1b\x7f", 8)},
    };
    for (const Cp850Case& c : cases)
        EXPECT_EQ(cp850ToUtf8(c.sCp850), c.sUtf8) << testing::PrintToString(c.sCp850);
}

// Each upper byte is one distinct printable character: a shifted or
// partial table would repeat one or fall back to something else.
TEST(Cp850ToUtf8, UpperHalfIsOneToOne)
{
    std::set<std::string> seen;
    for (int b = 0x80; b < 0x100; ++b) {
        const std::string sUtf8 = cp850ToUtf8(std::string(1, static_cast<char>(b)));
        ASSERT_GE(sUtf8.size(), 2u) << b;
        ASSERT_LE(sUtf8.size(), 3u) << b;
        const auto lead = static_cast<unsigned char>(sUtf8[0]);
        EXPECT_EQ(lead >> 5 == 0x6 ? 2u : 3u, sUtf8.size()) << b;
        EXPECT_GE(lead, 0xC2) << b;  // nothing below U+0080 and no C1 controls
        EXPECT_TRUE(seen.insert(sUtf8).second) << b;
    }
}

// Stands in for the terminal behind std::cout or std::cerr.
class Recorder : public std::streambuf {
public:
    std::string sText;
    int nSyncs = 0;

protected:
    int_type overflow(int_type c) override
    {
        sText += traits_type::to_char_type(c);
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        sText.append(s, static_cast<size_t>(n));
        return n;
    }
    int sync() override
    {
        ++nSyncs;
        return 0;
    }
};

class ConsoleTextTest : public testing::Test {
protected:
    void SetUp() override
    {
        pOldOut = std::cout.rdbuf(&out);
        pOldErr = std::cerr.rdbuf(&err);
        if (const char* pAll = std::getenv("LC_ALL")) {
            bHadLcAll = true;
            sOldLcAll = pAll;
        }
    }
    void TearDown() override
    {
        std::cout.rdbuf(pOldOut);
        std::cerr.rdbuf(pOldErr);
        if (bHadLcAll)
            setenv("LC_ALL", sOldLcAll.c_str(), 1);
        else
            unsetenv("LC_ALL");
    }

    Recorder out;
    Recorder err;
    std::streambuf* pOldOut = nullptr;
    std::streambuf* pOldErr = nullptr;
    std::string sOldLcAll;
    bool bHadLcAll = false;
};

TEST_F(ConsoleTextTest, Utf8LocaleConvertsBothStreamsAsTheyAreWritten)
{
    setenv("LC_ALL", "C.UTF-8", 1);
    const std::string sProgramLocale = std::setlocale(LC_CTYPE, nullptr);
    {
        ConsoleText consoleText;
        ASSERT_TRUE(consoleText.converting());
        // The program's own locale stays as it was: only the console's
        // character set was asked for.
        EXPECT_EQ(std::setlocale(LC_CTYPE, nullptr), sProgramLocale);

        std::cout << "Suche \xf8" "C  \b/";
        // Without a line end, and before any flush: nothing is held back.
        EXPECT_EQ(out.sText, "Suche \xc2\xb0" "C  \b/");
        std::cout << std::flush;
        EXPECT_EQ(out.nSyncs, 1);
        // Writing to cerr flushes cout first, through the tie.
        std::cerr << "Messung l\x84uft" << std::endl;
        EXPECT_GT(out.nSyncs, 1);
        EXPECT_EQ(err.sText, "Messung l\xc3\xa4uft\n");
        EXPECT_GE(err.nSyncs, 1);
    }
    EXPECT_EQ(std::cout.rdbuf(), &out);
    EXPECT_EQ(std::cerr.rdbuf(), &err);
    std::cout << "\x84";
    EXPECT_EQ(out.sText.back(), '\x84');
}

TEST_F(ConsoleTextTest, OtherLocalesGetTheBytesUnchanged)
{
    for (const char* pLocale : {"C", "POSIX"}) {
        setenv("LC_ALL", pLocale, 1);
        ConsoleText consoleText;
        EXPECT_FALSE(consoleText.converting()) << pLocale;
        EXPECT_EQ(std::cout.rdbuf(), &out);
        std::cout << "l\x84uft";
        EXPECT_EQ(out.sText, "l\x84uft");
        out.sText.clear();
    }
}

}  // namespace
