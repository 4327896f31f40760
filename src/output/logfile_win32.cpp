#include "logfile.h"
#include "codepage.h"
#include "systemerror.h"

#include <windows.h>

const char LOG_LINE_END[] = "\r\n";

namespace {

HANDLE handleOf(std::intptr_t hFile)
{
    return reinterpret_cast<HANDLE>(hFile);
}

// The name for the system's wide file functions: as the user typed it, in
// the console's code page 850, whatever code page the narrow functions
// would read it in. A path of MAX_PATH characters or more opens only with
// the long-path prefix, which in turn takes only a full path with
// backslashes and no "." or "..": such a name is made full first, as the
// system would make it.
std::wstring systemName(const std::string& sName)
{
    const std::wstring sWide = cp850ToWide(sName);
    if (sWide.compare(0, 4, L"\\\\?\\") == 0)
        return sWide;
    const DWORD nSize = GetFullPathNameW(sWide.c_str(), 0, nullptr, nullptr);
    if (nSize == 0)
        return sWide;
    std::wstring sFull(nSize, L'\0');
    const DWORD nFull = GetFullPathNameW(sWide.c_str(), nSize, &sFull[0], nullptr);
    if (nFull == 0 || nFull >= nSize)
        return sWide;
    sFull.resize(nFull);
    if (sFull.size() < MAX_PATH)
        return sWide;
    // \\server\share becomes \\?\UNC\server\share; a device (\\.\) stays.
    if (sFull.compare(0, 4, L"\\\\.\\") == 0)
        return sWide;
    if (sFull.compare(0, 2, L"\\\\") == 0)
        return L"\\\\?\\UNC\\" + sFull.substr(2);
    return L"\\\\?\\" + sFull;
}

}  // namespace

std::intptr_t LogFile::openFile(const std::string& sName, int& iSystemError)
{
    // Others may read the log, truncate it (a rotation) and rename or
    // delete it while it is open.
    const HANDLE hOpened = CreateFileW(systemName(sName).c_str(), GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hOpened == INVALID_HANDLE_VALUE) {
        iSystemError = static_cast<int>(GetLastError());
        return NO_FILE;
    }
    return reinterpret_cast<std::intptr_t>(hOpened);
}

std::string LogFile::refusalReason(const std::string& sName, int iSystemError)
{
    // CP850: \x81 is u-umlaut.
    switch (iSystemError) {
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
        return "Der Ordner existiert nicht.";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return "Die Datei wird von einem anderen Programm benutzt.";
    case ERROR_ACCESS_DENIED: {
        const DWORD dwAttributes = GetFileAttributesW(systemName(sName).c_str());
        if (dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY))
            return "Das ist ein Ordner.";
        return "Keine Schreibberechtigung.";
    }
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
        return "Ung\x81ltiger Dateiname (Windows erlaubt \\ / : * ? \" < > | nicht).";
    case ERROR_WRITE_PROTECT:
        return "Das Dateisystem ist schreibgesch\x81tzt.";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return "Der Datentr\x84ger ist voll.";
    case ERROR_FILENAME_EXCED_RANGE:
        return "Der Pfad ist zu lang.";
    case 0:
        return "Der Grund ist unbekannt.";
    default:
        return systemErrorText(iSystemError) + ".";
    }
}

bool LogFile::writeAll(const std::string& sBytes, std::size_t& nDone)
{
    // An offset of all ones writes at the end of the file as it is now,
    // as a file opened for appending does: after a rotation truncated the
    // file, the next line lands at its start.
    const char* p = sBytes.data();
    DWORD nLeft = static_cast<DWORD>(sBytes.size());
    nDone = 0;
    while (nLeft > 0) {
        OVERLAPPED atEnd{};
        atEnd.Offset = 0xFFFFFFFF;
        atEnd.OffsetHigh = 0xFFFFFFFF;
        DWORD nWritten = 0;
        if (!WriteFile(handleOf(hFile), p, nLeft, &nWritten, &atEnd) || nWritten == 0)
            return false;
        p += nWritten;
        nLeft -= nWritten;
        nDone += nWritten;
    }
    return true;
}

void LogFile::cutBack(std::size_t nBytes)
{
    // The end as it is now, not as it was before the line: a rotation may
    // have truncated the file meanwhile.
    LARGE_INTEGER size{};
    if (GetFileType(handleOf(hFile)) != FILE_TYPE_DISK ||
        !GetFileSizeEx(handleOf(hFile), &size) ||
        size.QuadPart < static_cast<LONGLONG>(nBytes))
        return;
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = size.QuadPart - static_cast<LONGLONG>(nBytes);
    SetFileInformationByHandle(handleOf(hFile), FileEndOfFileInfo, &end, sizeof end);
}

bool LogFile::fileDeleted() const
{
    FILE_STANDARD_INFO info{};
    if (!GetFileInformationByHandleEx(handleOf(hFile), FileStandardInfo, &info, sizeof info))
        return false;
    return info.DeletePending || info.NumberOfLinks == 0;
}

void LogFile::closeFile()
{
    CloseHandle(handleOf(hFile));
}
