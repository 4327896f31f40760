#ifndef TALLYVOLT_TEST_SMALLFIFO_H
#define TALLYVOLT_TEST_SMALLFIFO_H

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

// A FIFO for the program to write into, its reading end held here, and
// its pipe as small as the system allows: a reader that stops reading is
// felt after a few lines, not after 64 KiB.
class SmallFifo {
public:
    static constexpr int SIZE = 4096;

    explicit SmallFifo(const std::string& sPath)
    {
        if (::mkfifo(sPath.c_str(), 0644) != 0)
            throw std::runtime_error("mkfifo " + sPath);
        // Without O_NONBLOCK the open would wait for the writer.
        iRead = ::open(sPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (iRead < 0 || ::fcntl(iRead, F_SETPIPE_SZ, SIZE) < 0)
            throw std::runtime_error("open " + sPath);
    }
    ~SmallFifo() { ::close(iRead); }
    SmallFifo(const SmallFifo&) = delete;
    SmallFifo& operator=(const SmallFifo&) = delete;

    // Bytes written and not read yet.
    int waiting() const
    {
        int n = 0;
        return ::ioctl(iRead, FIONREAD, &n) == 0 ? n : -1;
    }
    // What is there now, at most 64 KiB.
    std::string readNow()
    {
        char buf[65536];
        const ssize_t n = ::read(iRead, buf, sizeof buf);
        return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
    }
    int fd() const { return iRead; }

private:
    int iRead = -1;
};

#endif
