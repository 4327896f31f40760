/*
 * Gives tests a pseudo-terminal in place of a serial device, and a folder whose links lead from
 * port numbers to such devices. A test talks at the master end, while the slave's path is what a
 * link in the folder can point to. PortDir changes the environment of the whole process, so
 * objects whose lives overlap must end in reverse order.
 */
#include "ptypair.h"

#include "eintr.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

[[noreturn]] void fail(const char* action)
{
    throw std::runtime_error(std::string(action) + ": " + std::strerror(errno));
}

}  // namespace

PtyPair::PtyPair()
{
    char name[128];
    if (openpty(&iMaster, &iSlave, name, nullptr, nullptr) != 0)
        fail("openpty");
    sSlavePath = name;
    // Raw on the slave from the start, so that nothing the test sends is
    // edited before the code under test configures the line itself.
    termios tio{};
    if (tcgetattr(iSlave, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(iSlave, TCSANOW, &tio);
    }
    fcntl(iMaster, F_SETFD, FD_CLOEXEC);
    fcntl(iSlave, F_SETFD, FD_CLOEXEC);
}

PtyPair::~PtyPair()
{
    if (iSlave >= 0)
        ::close(iSlave);
    if (iMaster >= 0)
        ::close(iMaster);
}

void PtyPair::send(const std::vector<unsigned char>& bytes)
{
    send(bytes.data(), bytes.size());
}

void PtyPair::send(const unsigned char* bytes, size_t n)
{
    while (n > 0) {
        // A write may take only part: if 6 of 10 bytes go out, the next round offers the remaining
        // 4.
        ssize_t w = retryEintr([&] { return ::write(iMaster, bytes, n); });
        if (w < 0)
            fail("write to pty master");
        bytes += w;
        n -= static_cast<size_t>(w);
    }
}

std::vector<unsigned char> PtyPair::receive(int timeoutMs)
{
    std::vector<unsigned char> out;
    pollfd pfd{iMaster, POLLIN, 0};
    int wait = timeoutMs;
    // Only the first wait lasts timeoutMs; after that, 20 ms without a byte ends the collection.
    // After hangUp, poll ignores the descriptor -1, so the result is empty.
    while (::poll(&pfd, 1, wait) > 0 && (pfd.revents & POLLIN)) {
        unsigned char buf[256];
        ssize_t r = ::read(iMaster, buf, sizeof buf);
        if (r <= 0)
            break;
        out.insert(out.end(), buf, buf + r);
        wait = 20;
    }
    return out;
}

void PtyPair::hangUp()
{
    if (iMaster >= 0) {
        ::close(iMaster);
        // Keeps the destructor from closing a number that may by then belong to another file.
        iMaster = -1;
    }
}

PortDir::PortDir() : dir("ports")
{
    if (const char* old = std::getenv("TALLYVOLT_PORTS")) {
        bHadEnv = true;
        // Copied, because the setenv below may invalidate the pointer from getenv.
        sOldEnv = old;
    }
    setenv("TALLYVOLT_PORTS", path().c_str(), 1);
}

PortDir::~PortDir()
{
    if (bHadEnv)
        setenv("TALLYVOLT_PORTS", sOldEnv.c_str(), 1);
    else
        unsetenv("TALLYVOLT_PORTS");
}

void PortDir::link(int port, const std::string& target)
{
    std::string entry = dir.file("com" + std::to_string(port));
    // symlink refuses an existing name, so an earlier entry goes first.
    unlink(entry.c_str());
    if (symlink(target.c_str(), entry.c_str()) != 0)
        fail("symlink");
}

void PortDir::plainFile(int port)
{
    std::string entry = dir.file("com" + std::to_string(port));
    int fd = ::open(entry.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0)
        fail("create plain file");
    ::close(fd);
}

std::string PortDir::deviceOf(int port) const
{
    const std::string sLink = path() + "/com" + std::to_string(port);
    // readlink adds no terminator; the zeroed array with one byte spared provides it.
    char sTarget[256] = {};
    if (::readlink(sLink.c_str(), sTarget, sizeof sTarget - 1) <= 0)
        ADD_FAILURE() << "no link " << sLink;
    return sTarget;
}

double monotonicMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}
