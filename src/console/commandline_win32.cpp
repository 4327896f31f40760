#include "commandline.h"

#include <windows.h>

#include <cstring>

#include "codepage.h"
#include "widecommandline.h"

const char* systemName()
{
    return "Windows";
}

bool isHelpWord(const char* pWord)
{
    return std::strcmp(pWord, "/?") == 0;
}

// Windows names its ports COMn alone.
bool isDevicePathWord(const char*)
{
    return false;
}

int devicePathPort(const std::string&)
{
    return 0;
}

std::string portDevice(int)
{
    return {};
}

std::vector<std::string> systemWords(int, char*[], int& iReplaced)
{
    // Split here rather than by CommandLineToArgvW: that lives in
    // shell32.dll, which brings in user32.dll, and a console program that
    // has user32 loaded is not told of a logoff or a shutdown.
    iReplaced = 0;
    std::vector<std::string> words;
    for (const std::wstring& sWord : splitCommandLine(GetCommandLineW())) {
        int iLost = 0;
        words.push_back(wideToCp850(sWord, iLost));
        iReplaced += iLost;
    }
    return words;
}
