// portdump SECONDS PORT...
//
// The plainest reader of DT9062 meters: a thread per port (COM<PORT>),
// each in a blocking read that comes back with whatever has arrived, and
// nothing else between its reads. After SECONDS it says for each port the
// bytes and whole frames it got and the breaks in the stream (a byte whose
// place in the frame does not follow the one before): what the driver
// lost, as no reader can lose less. For the Windows program under Wine
// against dt9062sim.

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

std::atomic<bool> bStop{false};

struct Count {
    int iPort = 0;
    long nBytes = 0;
    long nFrames = 0;
    long nBreaks = 0;
    bool bOpened = false;
};

void readPort(Count& count)
{
    const std::string sPath = "\\\\.\\COM" + std::to_string(count.iPort);
    HANDLE hPort = CreateFileA(sPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    if (hPort == INVALID_HANDLE_VALUE)
        return;
    count.bOpened = true;
    DCB dcb = {};
    dcb.DCBlength = sizeof dcb;
    GetCommState(hPort, &dcb);
    dcb.BaudRate = 2400;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    SetCommState(hPort, &dcb);
    // What has arrived at once, else the first byte within a second.
    COMMTIMEOUTS timeouts = {};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
    timeouts.ReadTotalTimeoutConstant = 1000;
    SetCommTimeouts(hPort, &timeouts);
    unsigned char bytes[512];
    int iPlace = -1;  // of the byte before; -1: the first frame not begun
    while (!bStop) {
        DWORD n = 0;
        if (!ReadFile(hPort, bytes, sizeof bytes, &n, nullptr))
            break;
        count.nBytes += static_cast<long>(n);
        for (DWORD i = 0; i < n; ++i) {
            const int iNow = bytes[i] >> 4;
            if (iPlace < 0 && iNow != 1)
                continue;
            if (iPlace >= 0 && iNow != iPlace % 14 + 1)
                ++count.nBreaks;
            if (iNow == 14)
                ++count.nFrames;
            iPlace = iNow;
        }
    }
    CloseHandle(hPort);
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fputs("usage: portdump SECONDS PORT...\n", stderr);
        return 2;
    }
    std::vector<Count> counts(static_cast<std::size_t>(argc - 2));
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        counts[i].iPort = std::atoi(argv[i + 2]);
        threads.emplace_back(readPort, std::ref(counts[i]));
    }
    Sleep(static_cast<DWORD>(std::atoi(argv[1])) * 1000);
    bStop = true;
    for (std::thread& thread : threads)
        thread.join();
    long nFrames = 0;
    long nBreaks = 0;
    for (const Count& count : counts) {
        if (!count.bOpened)
            std::printf("COM%d: not opened\n", count.iPort);
        else
            std::printf("COM%d: %ld bytes, %ld frames, %ld breaks\n", count.iPort, count.nBytes,
                        count.nFrames, count.nBreaks);
        nFrames += count.nFrames;
        nBreaks += count.nBreaks;
    }
    std::printf("all: %ld frames, %ld breaks\n", nFrames, nBreaks);
    return 0;
}
