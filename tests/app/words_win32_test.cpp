#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "codepage.h"
#include "systemerror.h"
#include "widecommandline.h"

// The program's own table against the system's.
TEST(CodePage850, TableIsTheSystemsCodePage850)
{
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        wchar_t wSystem = 0;
        ASSERT_EQ(MultiByteToWideChar(850, 0, &c, 1, &wSystem, 1), 1);
        EXPECT_EQ(cp850ToWide(std::string(1, c)), std::wstring(1, wSystem)) << "byte " << b;
    }
}

// The program splits its line itself (shell32 would cost it the logoff
// and shutdown events); it must split as the system does.
TEST(CommandLineWords, SplitAsTheSystemSplitsThem)
{
    const wchar_t* const lines[] = {
        L"tv -c COM3",
        L"\"C:\\Program Files\\tv.exe\" -f \"Widerst\u00e4nde.txt\" -h \"\u00b0C {#p}\"",
        L"tv C:\\logs\\ a\\\\b \"C:\\logs\\\\\" x",
        L"tv a\\\"b \\\\\\\"c \"\" x\"y z\"w",
        L"tv\t-l  \"#n\\t#v\"",
    };
    for (const wchar_t* pLine : lines) {
        int n = 0;
        LPWSTR* ppWords = CommandLineToArgvW(pLine, &n);
        ASSERT_NE(ppWords, nullptr);
        const std::vector<std::wstring> expected(ppWords, ppWords + n);
        LocalFree(ppWords);
        EXPECT_EQ(splitCommandLine(pLine), expected) << std::wstring(pLine).size();
    }
}

// In the system's words, as bytes of code page 850, ready for a sentence.
TEST(SystemErrorText, SystemWordsWithoutTheirEnd)
{
    for (int iError : {ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION, ERROR_INVALID_NAME}) {
        const std::string sText = systemErrorText(iError);
        ASSERT_FALSE(sText.empty());
        EXPECT_NE(sText.back(), '.');
        EXPECT_NE(sText.back(), '\n');
        EXPECT_EQ(sText.find("Fehler "), std::string::npos) << sText;
    }
    EXPECT_EQ(systemErrorText(0x7fff1234), "Fehler 2147422772");
}
