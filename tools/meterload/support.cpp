/*
 * Small helpers: a steady clock, a fatal exit, a percentile, and two owners that clean up a
 * temporary folder or a file descriptor when they are destroyed.
 */
#include "support.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

double now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void fail(const std::string& sWhat)
{
    std::fprintf(stderr, "meterload: %s\n", sWhat.c_str());
    std::exit(2);
}

double percentile(std::vector<double> v, double dShare)
{
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    // Nearest rank, counted from one and then made an index: share 0.5 of four values gives
    // ceil(2) - 1 = 1, the second smallest.
    size_t i = static_cast<size_t>(std::ceil(dShare * static_cast<double>(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
}

TempDir::TempDir(const char* sName) : sPath(std::string("/tmp/meterload-") + sName + "-XXXXXX")
{
    // mkdtemp writes the final name over the X's in sPath itself, so the destructor removes that
    // very folder.
    if (!mkdtemp(sPath.data()))
        fail("mkdtemp");
}

TempDir::~TempDir()
{
    std::string sCommand = "rm -rf '" + sPath + "'";
    if (std::system(sCommand.c_str()) != 0)
        std::fprintf(stderr, "meterload: could not remove %s\n", sPath.c_str());
}

Fd& Fd::operator=(Fd&& other) noexcept
{
    if (this != &other)
        reset(other.release());
    return *this;
}

int Fd::release()
{
    const int iOld = iFd;
    iFd = -1;
    return iOld;
}

void Fd::reset(int iNew)
{
    if (iFd >= 0)
        close(iFd);
    iFd = iNew;
}
