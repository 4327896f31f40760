#include "logfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "eintr.h"
#include "keyboard.h"

const char LOG_LINE_END[] = "\n";

std::intptr_t LogFile::openFile(const std::string& sName, int& iSystemError)
{
    // O_APPEND: each write goes to the end as it is then, wherever another
    // program has truncated the file to. O_NONBLOCK: a pipe without a
    // reader fails at once (ENXIO) instead of holding up the start.
    const int iFd = retryEintr([&] {
        return ::open(sName.c_str(),
                      O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                      0666);
    });
    if (iFd < 0) {
        iSystemError = errno;
        return NO_FILE;
    }
    // A line must be written whole, also into a pipe whose reader is slow.
    const int iFlags = ::fcntl(iFd, F_GETFL);
    if (iFlags != -1)
        ::fcntl(iFd, F_SETFL, iFlags & ~O_NONBLOCK);
    return iFd;
}

std::string LogFile::refusalReason(const std::string&, int iSystemError)
{
    switch (iSystemError) {
    case ENOENT:
    case ENOTDIR:
        return "Der Ordner existiert nicht.";
    case EACCES:
    case EPERM:
        return "Keine Schreibberechtigung.";
    case EISDIR:
        return "Das ist ein Ordner.";
    case EROFS:
        // CP850: \x81 is u-umlaut.
        return "Das Dateisystem ist schreibgesch\x81tzt.";
    case ENXIO:
        return "Die Pipe hat keinen Leser.";
    case 0:
        return "Der Grund ist unbekannt.";
    default:
        return std::string(std::strerror(iSystemError)) + ".";
    }
}

bool LogFile::writeAll(const std::string& sBytes, std::size_t& nDone)
{
    const int iFd = static_cast<int>(hFile);
    const char* p = sBytes.data();
    std::size_t nLeft = sBytes.size();
    nDone = 0;
    while (nLeft > 0) {
        const ssize_t nWritten = ::write(iFd, p, nLeft);
        // A pipe whose reader has stopped reading blocks the write; Ctrl+C
        // must still end the run, so only a signal that does not ask for
        // the end (a continue after Ctrl+Z) is waited out.
        if (nWritten < 0 && errno == EINTR && stopSignal() == 0)
            continue;
        if (nWritten <= 0)
            return false;
        p += nWritten;
        nLeft -= static_cast<std::size_t>(nWritten);
        nDone += static_cast<std::size_t>(nWritten);
    }
    return true;
}

void LogFile::cutBack(std::size_t nBytes)
{
    // The end as it is now, not as it was before the line: a rotation may
    // have truncated the file meanwhile. A pipe keeps what it was given.
    const int iFd = static_cast<int>(hFile);
    struct stat st {};
    if (::fstat(iFd, &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size < static_cast<off_t>(nBytes))
        return;
    retryEintr([&] { return ::ftruncate(iFd, st.st_size - static_cast<off_t>(nBytes)); });
}

bool LogFile::fileDeleted() const
{
    // The open file, not its name: a log moved elsewhere in its file system
    // keeps its links, one deleted or replaced by another has none left.
    struct stat st {};
    return ::fstat(static_cast<int>(hFile), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 0;
}

void LogFile::closeFile()
{
    // Not retried: after EINTR the descriptor is gone on Linux.
    ::close(static_cast<int>(hFile));
}
