#include "keyboard.h"

#include <windows.h>

#include <atomic>
#include <csignal>
#include <iostream>
#include <iterator>

// The console keeps its own modes, so there is nothing to switch and
// nothing to restore. The key poll reads the console's input events
// itself: _kbhit alone does not see keys under every console host (Wine's
// sees none until the input is peeked), and it would leave the key that
// ends the run for the command interpreter's next prompt.

namespace {

// The control handler runs on a thread of its own that Windows starts.
std::atomic<int> iStopSignal{0};
bool bHandler = false;
// The console's input, whatever standard input is: with the input
// redirected a key press must still end the run. Null without a console.
HANDLE hConsoleIn = nullptr;

// Keys that change what other keys type but type nothing themselves: a
// Ctrl+C must end the run as Ctrl+C, not as a press of Ctrl.
bool isModifier(WORD wKey)
{
    switch (wKey) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
        return true;
    default:
        return false;
    }
}

// The window closed, the user logging off, Windows shutting down: the
// process ends as soon as the handler returns.
bool endsTheProcess(DWORD dwCtrlType)
{
    return dwCtrlType == CTRL_CLOSE_EVENT || dwCtrlType == CTRL_LOGOFF_EVENT ||
           dwCtrlType == CTRL_SHUTDOWN_EVENT;
}

BOOL WINAPI onConsoleControl(DWORD dwCtrlType)
{
    int sig = 0;
    switch (dwCtrlType) {
    case CTRL_C_EVENT:
        sig = SIGINT;
        break;
    case CTRL_BREAK_EVENT:
        sig = SIGBREAK;
        break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        sig = SIGTERM;
        break;
    default:
        return FALSE;
    }
    int iNone = 0;
    iStopSignal.compare_exchange_strong(iNone, sig);
    if (endsTheProcess(dwCtrlType)) {
        // Windows ends the process as soon as this handler returns from
        // such an event, or some seconds after it (5 for a close) if it
        // does not.
        // Waiting here gives the main thread that time to finish its pass
        // and close the log file; it ends the process itself.
        Sleep(INFINITE);
    }
    return TRUE;
}

}  // namespace

void consoleInputBegin()
{
    if (!bHandler)
        bHandler = SetConsoleCtrlHandler(onConsoleControl, TRUE) != 0;
    if (!hConsoleIn) {
        HANDLE hIn = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                 nullptr);
        if (hIn != INVALID_HANDLE_VALUE)
            hConsoleIn = hIn;
    }
}

void consoleInputEnd()
{
    if (hConsoleIn) {
        CloseHandle(hConsoleIn);
        hConsoleIn = nullptr;
    }
}

bool keyPressed()
{
    if (!hConsoleIn)
        return false;
    // Only what the peek shows queued is read, so the poll never blocks.
    // The peek, not a count of the events, also makes Wine's console host
    // fetch the keys from its terminal. Mouse, focus and size events go
    // too: nobody else reads this input.
    bool bKey = false;
    INPUT_RECORD peeked;
    DWORD dwWaiting = 0;
    while (PeekConsoleInputA(hConsoleIn, &peeked, 1, &dwWaiting) && dwWaiting > 0) {
        INPUT_RECORD records[16];
        DWORD dwRead = 0;
        if (!ReadConsoleInputA(hConsoleIn, records, static_cast<DWORD>(std::size(records)),
                               &dwRead) ||
            dwRead == 0)
            break;
        for (DWORD i = 0; i < dwRead; ++i) {
            const INPUT_RECORD& record = records[i];
            if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
                !isModifier(record.Event.KeyEvent.wVirtualKeyCode))
                bKey = true;
        }
    }
    return bKey;
}

void consoleInputDiscard()
{
    if (hConsoleIn)
        FlushConsoleInputBuffer(hConsoleIn);
}

bool takeResumed()
{
    return false;
}

int stopSignal()
{
    return iStopSignal.load();
}

void endBySignal(int)
{
    std::cout.flush();
    std::cerr.flush();
    // The status the console's own handler leaves when Ctrl+C ends a
    // program.
    ExitProcess(STATUS_CONTROL_C_EXIT);
}
