// The standard streams as the console's thread writes them: a write that
// waits on a pipe or a terminal nobody reads is broken off when the
// stream is given up, and the other stream is given up with it only when
// it is the same file.

#include "consolesink.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

namespace {

enum class Target { PIPE, SAME_PIPE, TERMINAL };

// What went wrong in the child, as its exit status.
enum Outcome {
    FINE = 0,
    SET_UP_FAILED,
    DID_NOT_WAIT,
    NOT_BROKEN_OFF,
    WROTE_AFTER_GIVING_UP,
    OTHER_STREAM_WRONG,
    OTHER_STREAM_SILENT,
};

// Runs in a child of its own: the streams are replaced, and a stream once
// given up stays so for the process.
Outcome giveUpWaitingWrite(Target target)
{
    int fds[2];
    int iMaster = -1;
    int iSlave = -1;
    int iOut = -1;
    int iErr = ::open("/dev/null", O_WRONLY);
    if (target == Target::TERMINAL) {
        if (::openpty(&iMaster, &iSlave, nullptr, nullptr, nullptr) != 0)
            return SET_UP_FAILED;
        iOut = iSlave;
    } else {
        if (::pipe(fds) != 0)
            return SET_UP_FAILED;
        ::fcntl(fds[1], F_SETPIPE_SZ, 4096);
        iOut = fds[1];
        if (target == Target::SAME_PIPE)
            iErr = fds[1];
    }
    if (::dup2(iOut, STDOUT_FILENO) < 0 || ::dup2(iErr, STDERR_FILENO) < 0)
        return SET_UP_FAILED;

    const std::shared_ptr<ConsoleSink> sink = systemConsole();
    std::atomic<int> iWritten{-1};
    std::thread writer([&] { iWritten = sink->write(ConsoleStream::STDOUT, std::string(1 << 20, 'x')); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (iWritten != -1) {
        writer.join();
        return DID_NOT_WAIT;
    }
    const auto tUntil = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (iWritten == -1 && std::chrono::steady_clock::now() < tUntil) {
        sink->giveUp(ConsoleStream::STDOUT);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (iWritten != 0) {
        // Left waiting: the process ends without it.
        writer.detach();
        return NOT_BROKEN_OFF;
    }
    writer.join();
    if (sink->write(ConsoleStream::STDOUT, "y"))
        return WROTE_AFTER_GIVING_UP;
    const bool bSame = target == Target::SAME_PIPE;
    if (sink->givenUp(ConsoleStream::STDERR) != bSame)
        return OTHER_STREAM_WRONG;
    if (!bSame && !sink->write(ConsoleStream::STDERR, "gesagt\n"))
        return OTHER_STREAM_SILENT;
    return FINE;
}

int statusOfChild(Target target)
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(giveUpWaitingWrite(target));
    int iStatus = 0;
    for (int i = 0; i < 1000; ++i) {
        if (::waitpid(pid, &iStatus, WNOHANG) == pid)
            return WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &iStatus, 0);
    return -2;
}

}  // namespace

TEST(SystemConsoleTest, WaitingWriteIsBrokenOffWhenItsStreamIsGivenUp)
{
    const struct {
        const char* sCase;
        Target target;
    } cases[] = {
        {"a pipe nobody reads", Target::PIPE},
        {"output and errors into one pipe", Target::SAME_PIPE},
        {"a terminal nobody reads", Target::TERMINAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sCase);
        EXPECT_EQ(statusOfChild(c.target), FINE)
            << "1 set-up, 2 did not wait, 3 not broken off, 4 wrote after giving up, "
               "5 other stream given up or not, 6 other stream silent, -2 hangs";
    }
}
