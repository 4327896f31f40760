/*
 * Reads the scheduler's counts of a process from /proc, thread by thread, and adds them up. Each
 * sample overwrites a thread's totals and appends its wait to a history; both maps are keyed by
 * thread id and outlive the threads. Totals are cumulative, so the cost of a time span is the
 * difference of two samples.
 */
#include "taskaccount.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "support.h"

TaskTotals TaskTotals::operator-(const TaskTotals& other) const
{
    return {dCpu - other.dCpu, dWait - other.dWait, nSwitches - other.nSwitches};
}

TaskTotals TaskTotals::operator+(const TaskTotals& other) const
{
    return {dCpu + other.dCpu, dWait + other.dWait, nSwitches + other.nSwitches};
}

namespace {

// A file of /proc whole, or "" once its process or thread is gone. Read by
// the system's calls: a stream's read of a thread that ends meanwhile fails
// with ESRCH, and the C++ library throws on that instead of ending the text.
std::string procText(const std::string& sPath)
{
    std::string sText;
    const int fd = ::open(sPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return sText;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        sText.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    // A failed read drops the part already read, so callers get whole text or none.
    return n < 0 ? std::string() : sText;
}

// The value of "Name:" lines of a status file.
long statusField(const std::string& sStatus, const char* sField)
{
    // The leading newline ties the name to the start of a line; without it
    // "voluntary_ctxt_switches" would also match inside "nonvoluntary_ctxt_switches".
    const std::string sKey = std::string("\n") + sField + ":";
    const size_t i = sStatus.find(sKey);
    return i == std::string::npos ? -1 : std::atol(sStatus.c_str() + i + sKey.size());
}

bool readThread(const std::string& sDir, TaskTotals& totals)
{
    std::istringstream sched(procText(sDir + "/schedstat"));
    double dCpuNs = -1, dWaitNs = -1;
    // Text that is empty because the thread has ended fails here too, and totals stays untouched.
    if (!(sched >> dCpuNs >> dWaitNs))
        return false;
    const std::string sStatus = procText(sDir + "/status");
    const long nVoluntary = statusField(sStatus, "voluntary_ctxt_switches");
    const long nInvoluntary = statusField(sStatus, "nonvoluntary_ctxt_switches");
    if (nVoluntary < 0 || nInvoluntary < 0)
        return false;
    totals = {dCpuNs / 1e9, dWaitNs / 1e9, nVoluntary + nInvoluntary};
    return true;
}

}  // namespace

TaskTotals TaskAccount::sample()
{
    const std::string sTasks = "/proc/" + std::to_string(pid) + "/task";
    // One time stamp serves all threads of this pass, so their wait samples line up.
    const double tNow = now();
    if (DIR* pDir = opendir(sTasks.c_str())) {
        while (const dirent* pEntry = readdir(pDir)) {
            if (pEntry->d_name[0] == '.')
                continue;
            TaskTotals thread;
            if (!readThread(sTasks + "/" + pEntry->d_name, thread))
                continue;
            const pid_t tid = static_cast<pid_t>(std::atol(pEntry->d_name));
            threads[tid] = thread;
            waits[tid].emplace_back(tNow, thread.dWait);
        }
        closedir(pDir);
    }
    // Rebuilt from the map, not added to the last total: the counts are cumulative already and
    // would be counted twice.
    total = TaskTotals();
    for (const auto& entry : threads)
        total = total + entry.second;
    return total;
}

std::vector<Samples> TaskAccount::waitsPerThread() const
{
    std::vector<Samples> perThread;
    for (const auto& entry : waits)
        perThread.push_back(entry.second);
    return perThread;
}

TaskTotals TaskAccount::ofUsage(const rusage& usage)
{
    const double dCpu =
        static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // rusage has no time spent waiting for a CPU, so dWait stays 0 and cannot be compared with a
    // sampled one.
    return {dCpu, 0, usage.ru_nvcsw + usage.ru_nivcsw};
}

long statusKb(pid_t pid, const char* sField)
{
    return statusField(procText("/proc/" + std::to_string(pid) + "/status"), sField);
}
