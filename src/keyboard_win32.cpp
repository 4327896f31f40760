#include "keyboard.h"

#include <conio.h>
#include <windows.h>

#include <atomic>
#include <csignal>
#include <iostream>

// The console keeps its own modes: _kbhit looks at the console's input
// buffer without taking the key out, so there is nothing to switch and
// nothing to restore.

namespace {

// The control handler runs on a thread of its own that Windows starts.
std::atomic<int> iStopSignal{0};
bool bHandler = false;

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
        sig = SIGTERM;
        break;
    default:
        return FALSE;
    }
    int iNone = 0;
    iStopSignal.compare_exchange_strong(iNone, sig);
    if (dwCtrlType == CTRL_CLOSE_EVENT) {
        // Windows ends the process as soon as this handler returns from a
        // close event, or about 5 seconds after the event if it does not.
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
}

void consoleInputEnd()
{
}

bool keyPressed()
{
    return _kbhit() != 0;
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
