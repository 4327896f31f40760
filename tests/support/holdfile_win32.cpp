// holdfile FILE [SECONDS]
//
// Opens FILE (creating it when missing) for reading and writing and shares
// it with nobody, as a spreadsheet holds the CSV file it shows; says
// "held" on standard output once it has it, keeps it SECONDS (default 10)
// and ends. Any other opener meanwhile gets a sharing violation: the tests
// of the Windows program use it to hold a log file.

#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t* argv[])
{
    if (argc < 2 || argc > 3) {
        std::fputs("usage: holdfile FILE [SECONDS]\n", stderr);
        return 2;
    }
    const DWORD dwSeconds = argc == 3 ? static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)) : 10;
    HANDLE hFile = CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "holdfile: cannot open the file (error %lu)\n", GetLastError());
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    Sleep(dwSeconds * 1000);
    CloseHandle(hFile);
    return 0;
}
