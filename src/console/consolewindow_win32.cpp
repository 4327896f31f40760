#include "consolewindow.h"

#include <windows.h>
#include <tlhelp32.h>

#include <iostream>

#include "keyboard.h"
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

// The process that started this one, when it is still there.
bool parentAlive()
{
    const DWORD dwSelf = GetCurrentProcessId();
    DWORD dwParent = 0;
    HANDLE hSnapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (hSnapshot == INVALID_HANDLE_VALUE)
        return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL bMore = Process32FirstW(hSnapshot, &entry); bMore;
         bMore = Process32NextW(hSnapshot, &entry)) {
        if (entry.th32ProcessID == dwSelf)
            dwParent = entry.th32ParentProcessID;
    }
    CloseHandle(hSnapshot);
    if (dwParent == 0)
        return false;
    HANDLE hParent = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, dwParent);
    if (!hParent)
        return false;
    CloseHandle(hParent);
    return true;
}

// A double click gives the program a console of its own, which closes
// with it; a command interpreter shares its console, and is counted too.
// Under Wine a program started from a Unix terminal is alone in its
// console as well, but no Windows program started it, and the terminal
// stays.
bool consoleIsOwnWindow()
{
    DWORD processes[2];
    return GetConsoleProcessList(processes, 2) == 1 && parentAlive();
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
