#include "consolewindow.h"

#include <windows.h>
#include <tlhelp32.h>

#include <iostream>
#include <string>
#include <vector>

#include "keyboard.h"
#include "keywait.h"
#include "keypress_win32.h"

namespace {

// The console's input, whatever standard input is; closed when it goes.
class ConsoleInput {
public:
    ConsoleInput()
        : hIn(CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr))
    {
    }
    ~ConsoleInput()
    {
        if (isOpen())
            CloseHandle(hIn);
    }
    ConsoleInput(const ConsoleInput&) = delete;
    ConsoleInput& operator=(const ConsoleInput&) = delete;

    bool isOpen() const { return hIn != INVALID_HANDLE_VALUE; }
    HANDLE handle() const { return hIn; }

private:
    HANDLE hIn;
};

// Takes the console's input events until a key is pressed or a stop
// signal comes. Peeked and slept on, not waited on: Wine's console host
// fetches keys from its terminal only when the input is peeked.
void takeKey(HANDLE hIn)
{
    while (stopSignal() == 0) {
        INPUT_RECORD record;
        DWORD dwWaiting = 0;
        if (!PeekConsoleInputW(hIn, &record, 1, &dwWaiting))
            return;
        if (dwWaiting == 0) {
            Sleep(20);
            continue;
        }
        DWORD dwRead = 0;
        if (!ReadConsoleInputW(hIn, &record, 1, &dwRead) || dwRead == 0)
            return;
        if (isKeyPress(record))
            return;
    }
}

// The file name of the process that started this one; empty when it is
// gone. Its number alone could by now be another process's, but then not
// Explorer's as well, unless Explorer was started anew.
std::string parentName()
{
    const DWORD dwSelf = GetCurrentProcessId();
    HANDLE hSnapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (hSnapshot == INVALID_HANDLE_VALUE)
        return "";
    std::vector<PROCESSENTRY32W> processes;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL bMore = Process32FirstW(hSnapshot, &entry); bMore;
         bMore = Process32NextW(hSnapshot, &entry))
        processes.push_back(entry);
    CloseHandle(hSnapshot);
    DWORD dwParent = 0;
    for (const PROCESSENTRY32W& process : processes)
        if (process.th32ProcessID == dwSelf)
            dwParent = process.th32ParentProcessID;
    if (dwParent == 0)
        return "";
    for (const PROCESSENTRY32W& process : processes) {
        if (process.th32ProcessID != dwParent)
            continue;
        // Only compared with a name of ASCII letters: other letters may go.
        std::string sName;
        for (const wchar_t* p = process.szExeFile; *p; ++p)
            sName += *p < 0x80 ? static_cast<char>(*p) : '?';
        return sName;
    }
    return "";
}

// A double click: Explorer started the program in a console of its own,
// which closes with it. A command interpreter shares its console, and is
// counted too; under Wine a program started from a Unix terminal is alone
// in its console as well, but no Windows program started it, and the
// terminal stays.
bool consoleIsOwnWindow()
{
    DWORD processes[2];
    return keyWaitAtEnd(GetConsoleProcessList(processes, 2) == 1, parentName(), false);
}

}  // namespace

void pauseForKey(std::ostream& out)
{
    ConsoleInput input;
    if (!input.isOpen())
        return;
    // CP850: \x81 is u-umlaut.
    out << "Dr\x81" "cken Sie eine beliebige Taste . . ." << std::flush;
    takeKey(input.handle());
    out << std::endl;
}

ConsoleWindow::ConsoleWindow() : bOwnWindow(consoleIsOwnWindow()) {}

ConsoleWindow::~ConsoleWindow()
{
    if (!bOwnWindow || stopSignal() != 0)
        return;
    // Keys typed during the run were meant for it.
    ConsoleInput input;
    if (input.isOpen())
        FlushConsoleInputBuffer(input.handle());
    pauseForKey();
}
