#include "keyboard.h"
#include "keypress_win32.h"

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
void stopWatcher();
// Set by other threads and the console's control handler to end a
// waitForInput early; it resets itself when the wait takes it.
HANDLE wakeEvent()
{
    static const HANDLE hWake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    return hWake;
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
    wakeInputWait();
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
    stopWatcher();
    if (hConsoleIn) {
        CloseHandle(hConsoleIn);
        hConsoleIn = nullptr;
    }
}

namespace {

// Takes every event waiting in the console's input; true when a key press
// was among them.
bool takeKeys()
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
            if (isKeyPress(record))
                bKey = true;
        }
    }
    return bKey;
}

// Watches the console's input in a thread of its own while the run waits
// for frames: every console call goes through the console host, and one
// that stands still (its user marks text; under Wine a stopped host)
// would hold up whoever asked. The watcher may wait; the loop does not.
class KeyWatcher {
public:
    KeyWatcher() : hStop(CreateEventA(nullptr, TRUE, FALSE, nullptr))
    {
        hThread = CreateThread(nullptr, 0, &KeyWatcher::main, this, 0, nullptr);
    }
    bool running() const { return hThread != nullptr; }
    bool takeKey() { return bKey.exchange(false); }
    // A watcher held up in the console host is left behind; the process
    // ends without it.
    void stop()
    {
        SetEvent(hStop);
        if (hThread && WaitForSingleObject(hThread, 500) == WAIT_OBJECT_0)
            CloseHandle(hThread);
        hThread = nullptr;
    }

private:
    static DWORD WINAPI main(LPVOID pSelf)
    {
        static_cast<KeyWatcher*>(pSelf)->run();
        return 0;
    }
    void run()
    {
        for (;;) {
            if (takeKeys()) {
                bKey = true;
                wakeInputWait();
            }
            // The peek also makes Wine's console host fetch the keys from
            // its terminal, so the input is looked at now and then even
            // when it does not wake the wait.
            HANDLE handles[2] = {hStop, hConsoleIn};
            if (WaitForMultipleObjects(2, handles, FALSE, 200) == WAIT_OBJECT_0)
                return;
        }
    }

    HANDLE hStop;
    HANDLE hThread = nullptr;
    std::atomic<bool> bKey{false};
};

KeyWatcher* pWatcher = nullptr;

void stopWatcher()
{
    if (!pWatcher)
        return;
    pWatcher->stop();
    // Left for the end of the process, as its thread may still use it.
    pWatcher = nullptr;
}

}  // namespace

bool keyPressed()
{
    if (pWatcher)
        return pWatcher->takeKey();
    return takeKeys();
}

void waitForInput(int iTimeoutMs)
{
    if (hConsoleIn && !pWatcher)
        pWatcher = new KeyWatcher();
    WaitForSingleObject(wakeEvent(), static_cast<DWORD>(iTimeoutMs));
}

void wakeInputWait()
{
    SetEvent(wakeEvent());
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
