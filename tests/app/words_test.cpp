// The words of a command line as Windows hands them over, their way into
// code page 850, and the help as each system shows it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codepage.h"
#include "helptext.h"
#include "widecommandline.h"

namespace {

struct SplitCase {
    std::wstring sLine;
    std::vector<std::wstring> words;
};

// Lines as a command interpreter passes them, program name first.
const SplitCase SPLIT_CASES[] = {
    {L"tallyvolt.exe", {L"tallyvolt.exe"}},
    {L"tallyvolt.exe  -c\tCOM3 ", {L"tallyvolt.exe", L"-c", L"COM3"}},
    {L"\"C:\\Program Files\\tv\\tallyvolt.exe\" -f \"Widerst\u00e4nde.txt\"",
     {L"C:\\Program Files\\tv\\tallyvolt.exe", L"-f", L"Widerst\u00e4nde.txt"}},
    {L"tv -h \"Temperatur in \u00b0C, {#p}\"", {L"tv", L"-h", L"Temperatur in \u00b0C, {#p}"}},
    // Backslashes count only before a quote.
    {L"tv C:\\logs\\ a\\\\b", {L"tv", L"C:\\logs\\", L"a\\\\b"}},
    {L"tv \"C:\\logs\\\\\" x", {L"tv", L"C:\\logs\\", L"x"}},
    {L"tv a\\\"b \\\\\\\"c", {L"tv", L"a\"b", L"\\\"c"}},
    {L"tv \"\" x\"y z\"w", {L"tv", L"", L"xy zw"}},
    {L"tv -f \"a\"\"b\"", {L"tv", L"-f", L"a\"b"}},
    {L"tv \"offen", {L"tv", L"offen"}},
};

}  // namespace

TEST(CommandLineWords, SplitAsTheCRuntimeSplitsThem)
{
    for (const SplitCase& c : SPLIT_CASES) {
        SCOPED_TRACE(std::string(c.sLine.begin(), c.sLine.end()));
        EXPECT_EQ(splitCommandLine(c.sLine), c.words);
    }
}

TEST(CodePage850, TypedLettersBecomeTheProgramsBytesAndTheRestAQuestionMark)
{
    const struct {
        std::wstring sTyped;
        std::string sBytes;
        int iReplaced;
    } cases[] = {
        {L"COM3 -i 5", "COM3 -i 5", 0},
        {L"Widerst\u00e4nde \u00b0C Gr\u00f6\u00dfe \u00c4\u00d6\u00dc",
         "Widerst\x84nde \xf8" "C Gr\x94\xe1" "e \x8e\x99\x9a", 0},
        // Omega, the euro sign: not in code page 850.
        {L"R_\u03a9.txt", "R_?.txt", 1},
        {L"\u20ac \u03a9\u03a9", "? ??", 3},
        // One character beyond 16 bits, in two halves on Windows: one '?'.
        {std::wstring(L"a") + static_cast<wchar_t>(0xD83D) + static_cast<wchar_t>(0xDE00) + L"b",
         "a?b", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sBytes);
        int iReplaced = -1;
        EXPECT_EQ(wideToCp850(c.sTyped, iReplaced), c.sBytes);
        EXPECT_EQ(iReplaced, c.iReplaced);
    }
    // Every byte stands for a character of its own, and back.
    std::string sAll;
    for (int b = 1; b < 256; ++b)
        sAll += static_cast<char>(b);
    int iReplaced = -1;
    EXPECT_EQ(wideToCp850(cp850ToWide(sAll), iReplaced), sAll);
    EXPECT_EQ(iReplaced, 0);
}

TEST(HelpText, EachSystemSeesItsOwnSection)
{
    const std::string sFile = helpFileText();
    ASSERT_NE(sFile.find("\nWINDOWS\n"), std::string::npos);
    ASSERT_NE(sFile.find("\nLINUX\n"), std::string::npos);
    const struct {
        const char* pSystem;
        const char* pOwn;
        const char* pOther;
        const char* pOtherWord;  // said in the other section alone
    } cases[] = {{"Windows", "\nWINDOWS\n", "\nLINUX\n", "dialout"},
                 {"Linux", "\nLINUX\n", "\nWINDOWS\n", "Doppelklick"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pSystem);
        const std::string sText = helpText(c.pSystem);
        EXPECT_NE(sText.find(c.pOwn), std::string::npos);
        EXPECT_EQ(sText.find(c.pOther), std::string::npos);
        // What the other section told is gone with it, the sections around
        // it stay whole.
        EXPECT_EQ(sText.find(c.pOtherWord), std::string::npos);
        EXPECT_EQ(sText.compare(0, 10, "tallyvolt "), 0);
        EXPECT_NE(sText.find("\nBEISPIELE\n"), std::string::npos);
        EXPECT_NE(sText.find("\nR\x9a" "CKGABEWERT\n"), std::string::npos);
        EXPECT_EQ(sText.back(), '\n');
    }
    // Linux's device paths, and the table they are numbered by, are Linux's
    // alone: a Windows user meets none of them.
    const std::string sWindows = helpText("Windows");
    EXPECT_EQ(sWindows.find("/dev/"), std::string::npos);
    EXPECT_EQ(sWindows.find("LINUX"), std::string::npos);
    EXPECT_NE(helpText("Linux").find("tallyvolt /dev/ttyUSB0\n"), std::string::npos);
}
