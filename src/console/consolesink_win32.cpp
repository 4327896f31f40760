#include "consolesink.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <vector>

#include "codepage.h"

// A console gets UTF-16 through WriteConsoleW, as ConsoleText gives it to
// std::cout; a file or a pipe gets the bytes with the line ends the C
// library's text mode would have made of them. A write that waits (a pipe
// into a pager, a console whose text is being marked) is broken off with
// CancelSynchronousIo on the waiting thread. Where the system cannot break
// it off, the thread stays in it and the run ends without it.

namespace {

DWORD handleNameOf(ConsoleStream stream)
{
    return stream == ConsoleStream::STDOUT ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
}

std::size_t indexOf(ConsoleStream stream)
{
    return stream == ConsoleStream::STDOUT ? 0 : 1;
}

bool isConsole(HANDLE h)
{
    DWORD dwMode = 0;
    return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &dwMode);
}

// Both streams one console, one handle, or both pipes, which cannot be
// told apart cheaply: a notice not shown on a second pipe is less harm
// than one that waits for ever in the first.
bool sameFile()
{
    const HANDLE hOut = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE hErr = GetStdHandle(STD_ERROR_HANDLE);
    if (hOut == hErr)
        return true;
    if (isConsole(hOut) && isConsole(hErr))
        return true;
    return GetFileType(hOut) == FILE_TYPE_PIPE && GetFileType(hErr) == FILE_TYPE_PIPE;
}

std::string withCrLf(const std::string& sText)
{
    std::string sOut;
    sOut.reserve(sText.size() + 8);
    for (char c : sText) {
        if (c == '\n')
            sOut += '\r';
        sOut += c;
    }
    return sOut;
}

class SystemConsole : public ConsoleSink {
public:
    bool write(ConsoleStream stream, const std::string& sText) override
    {
        const HANDLE h = GetStdHandle(handleNameOf(stream));
        if (h == nullptr || h == INVALID_HANDLE_VALUE)
            return false;
        if (isConsole(h)) {
            const std::wstring sWide = cp850ToWide(sText);
            return writeAll(stream, sWide.data(), sWide.size(), [h](const wchar_t* p, DWORD n, DWORD& nDone) {
                return WriteConsoleW(h, p, n, &nDone, nullptr) != 0;
            });
        }
        const std::string sBytes = withCrLf(sText);
        return writeAll(stream, sBytes.data(), sBytes.size(), [h](const char* p, DWORD n, DWORD& nDone) {
            return WriteFile(h, p, n, &nDone, nullptr) != 0;
        });
    }

    void giveUp(ConsoleStream stream) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        bGivenUp[indexOf(stream)] = true;
        if (sameFile())
            bGivenUp[0] = bGivenUp[1] = true;
        // A writer leaves the list only under the lock, so its thread is
        // still there to be opened.
        for (const Writer& writer : writers) {
            if (!bGivenUp[writer.iStream])
                continue;
            const HANDLE hThread = OpenThread(THREAD_TERMINATE, FALSE, writer.dwThread);
            if (hThread) {
                CancelSynchronousIo(hThread);
                CloseHandle(hThread);
            }
        }
    }

    bool givenUp(ConsoleStream stream) const override
    {
        std::lock_guard<std::mutex> lock(mutex);
        return bGivenUp[indexOf(stream)];
    }

private:
    struct Writer {
        DWORD dwThread;
        std::size_t iStream;
    };

    template <typename Char, typename WriteFn>
    bool writeAll(ConsoleStream stream, const Char* p, std::size_t nLeft, WriteFn writeSome)
    {
        const std::size_t i = indexOf(stream);
        const DWORD dwSelf = GetCurrentThreadId();
        while (nLeft > 0) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (bGivenUp[i])
                    return false;
                writers.push_back(Writer{dwSelf, i});
            }
            DWORD nDone = 0;
            const DWORD nAsked = static_cast<DWORD>(std::min<std::size_t>(nLeft, 1u << 20));
            const bool bWritten = writeSome(p, nAsked, nDone);
            {
                std::lock_guard<std::mutex> lock(mutex);
                writers.erase(std::find_if(writers.begin(), writers.end(), [dwSelf](const Writer& w) {
                    return w.dwThread == dwSelf;
                }));
            }
            if (!bWritten || nDone == 0) {
                // The caller tells a reader that went away by errno, as
                // the C library sets it for such a pipe.
                const DWORD dwError = GetLastError();
                errno = dwError == ERROR_BROKEN_PIPE || dwError == ERROR_NO_DATA ? EPIPE : EIO;
                return false;
            }
            p += nDone;
            nLeft -= nDone;
        }
        return true;
    }

    mutable std::mutex mutex;
    bool bGivenUp[2] = {false, false};
    std::vector<Writer> writers;
};

}  // namespace

std::shared_ptr<ConsoleSink> makeSystemConsole()
{
    return std::make_shared<SystemConsole>();
}
