#include "help.h"

#include <windows.h>

#include <cstdlib>
#include <iostream>
#include <string>

namespace {

const wchar_t HELP_FILE[] = L"tallyvolthelp.txt";

// The folder of the running program, with its closing backslash; empty
// when the system will not say. Wide, so that any folder name works.
std::wstring programDir()
{
    std::wstring sPath(MAX_PATH, L'\0');
    for (;;) {
        DWORD dwLength =
            GetModuleFileNameW(nullptr, &sPath[0], static_cast<DWORD>(sPath.size()));
        if (dwLength == 0)
            return {};
        if (dwLength < sPath.size()) {
            sPath.resize(dwLength);
            break;
        }
        sPath.resize(sPath.size() * 2);  // cut short: try a longer buffer
    }
    return sPath.substr(0, sPath.find_last_of(L"\\/") + 1);
}

bool isFile(const std::wstring& sPath)
{
    DWORD dwAttributes = GetFileAttributesW(sPath.c_str());
    return dwAttributes != INVALID_FILE_ATTRIBUTES && !(dwAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The help file that came with the program first, so that a run from any
// folder finds it; then one in the current folder. Empty when neither is
// there.
std::wstring helpPath()
{
    std::wstring sPath = programDir() + HELP_FILE;
    if (!isFile(sPath))
        sPath = HELP_FILE;
    return isFile(sPath) ? sPath : std::wstring();
}

// Copies the help file to the console through the command interpreter.
bool typeHelp()
{
    // The command interpreter writes to the console directly: what the
    // program has written so far must be there first.
    std::cout.flush();
    std::cerr.flush();
    const std::wstring sPath = helpPath();
    if (sPath.empty()) {
        std::cerr << "Die Hilfedatei tallyvolthelp.txt wurde nicht gefunden." << std::endl;
        return false;
    }
    return _wsystem((L"type \"" + sPath + L"\"").c_str()) == 0;
}

}  // namespace

void showHelp()
{
    typeHelp();
    std::system("pause");
}

bool printHelp()
{
    return typeHelp();
}
