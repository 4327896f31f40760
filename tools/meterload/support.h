#ifndef METERLOAD_SUPPORT_H
#define METERLOAD_SUPPORT_H

#include <string>
#include <vector>

// The monotonic clock in seconds: the clock of the simulator's --sent record.
double now();

// Ends meterload with status 2: the run could not be made or measured.
[[noreturn]] void fail(const std::string& sWhat);

// The value at the given share (0 to 1) of the sorted values; NaN for none.
double percentile(std::vector<double> v, double dShare);

// A folder of its own under /tmp, removed with everything in it.
class TempDir {
public:
    explicit TempDir(const char* sName);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return sPath; }

private:
    std::string sPath;
};

// A file descriptor, closed with its owner.
class Fd {
public:
    Fd() = default;
    explicit Fd(int iFd) : iFd(iFd) {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept : iFd(other.release()) {}
    Fd& operator=(Fd&& other) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return iFd; }
    int release();
    void reset(int iNew = -1);

private:
    int iFd = -1;
};

#endif
