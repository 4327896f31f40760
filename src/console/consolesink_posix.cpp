#include "consolesink.h"

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <vector>

#include "consoletext.h"

// A write to a pipe or a terminal that takes nothing waits in the kernel,
// and only a signal ends that wait: one sent to the waiting thread alone,
// whose handler does nothing and is installed without SA_RESTART, so that
// the write comes back with EINTR (or with what it wrote so far). SIGURG
// is ignored by default and comes from nowhere else here: arriving
// anywhere else it would do no harm either. The stream's descriptor itself
// is left blocking: O_NONBLOCK would belong to the open file, which the
// shell and the pager share, and would stay with them.

namespace {

constexpr int BREAK_SIGNAL = SIGURG;

extern "C" void onBreak(int) {}

void installBreakHandler()
{
    static const bool bInstalled = [] {
        struct sigaction sa {};
        sa.sa_handler = onBreak;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0;
        return sigaction(BREAK_SIGNAL, &sa, nullptr) == 0;
    }();
    (void)bInstalled;
}

int descriptorOf(ConsoleStream stream)
{
    return stream == ConsoleStream::STDOUT ? STDOUT_FILENO : STDERR_FILENO;
}

std::size_t indexOf(ConsoleStream stream)
{
    return stream == ConsoleStream::STDOUT ? 0 : 1;
}

// One terminal or one pipe behind both descriptors (2>&1, or both on the
// console): what the one cannot take, the other cannot either.
bool sameFile()
{
    struct stat out {};
    struct stat err {};
    if (::fstat(STDOUT_FILENO, &out) != 0 || ::fstat(STDERR_FILENO, &err) != 0)
        return false;
    return out.st_dev == err.st_dev && out.st_ino == err.st_ino;
}

class SystemConsole : public ConsoleSink {
public:
    bool write(ConsoleStream stream, const std::string& sText) override
    {
        const std::string sBytes = consoleTextConverted() ? cp850ToUtf8(sText) : sText;
        const int iFd = descriptorOf(stream);
        const std::size_t i = indexOf(stream);
        std::size_t nDone = 0;
        while (nDone < sBytes.size()) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (bGivenUp[i])
                    return false;
                writers.push_back(Writer{::pthread_self(), i});
            }
            const ssize_t n = ::write(iFd, sBytes.data() + nDone, sBytes.size() - nDone);
            const int iError = errno;
            {
                std::lock_guard<std::mutex> lock(mutex);
                const pthread_t self = ::pthread_self();
                writers.erase(std::find_if(writers.begin(), writers.end(), [self](const Writer& w) {
                    return ::pthread_equal(w.thread, self) != 0;
                }));
            }
            // A stop signal or a continue lands here too: only giving up
            // ends the write.
            if (n < 0 && iError == EINTR)
                continue;
            if (n <= 0) {
                // The caller tells a reader that went away by it.
                errno = n < 0 ? iError : EIO;
                return false;
            }
            nDone += static_cast<std::size_t>(n);
        }
        return true;
    }

    void giveUp(ConsoleStream stream) override
    {
        installBreakHandler();
        std::lock_guard<std::mutex> lock(mutex);
        bGivenUp[indexOf(stream)] = true;
        if (sameFile())
            bGivenUp[0] = bGivenUp[1] = true;
        // A writer leaves the list only under the lock, so it is there to
        // be signalled.
        for (const Writer& writer : writers)
            if (bGivenUp[writer.iStream])
                ::pthread_kill(writer.thread, BREAK_SIGNAL);
    }

    bool givenUp(ConsoleStream stream) const override
    {
        std::lock_guard<std::mutex> lock(mutex);
        return bGivenUp[indexOf(stream)];
    }

private:
    struct Writer {
        pthread_t thread;
        std::size_t iStream;
    };

    mutable std::mutex mutex;
    bool bGivenUp[2] = {false, false};
    std::vector<Writer> writers;
};

}  // namespace

std::shared_ptr<ConsoleSink> makeSystemConsole()
{
    return std::make_shared<SystemConsole>();
}
