#ifndef METERLOAD_TASKACCOUNT_H
#define METERLOAD_TASKACCOUNT_H

#include <sys/resource.h>
#include <sys/types.h>

#include <map>
#include <utility>
#include <vector>

// Samples over time: (time, value).
using Samples = std::vector<std::pair<double, double>>;

// What the scheduler has counted of a process so far, summed over its
// threads.
struct TaskTotals {
    double dCpu = 0;   // seconds run on a CPU, user and system
    double dWait = 0;  // seconds ready to run but waiting for a CPU
    long nSwitches = 0;  // context switches, voluntary and involuntary: its wake-ups

    TaskTotals operator-(const TaskTotals& other) const;
    TaskTotals operator+(const TaskTotals& other) const;
};

// The totals of one process over its life. /proc/PID/schedstat and the
// switches in /proc/PID/status are those of the main thread alone, and
// nothing outside the process tells what its ended threads cost; so every
// thread is read on its own, and a thread that has ended keeps the counts
// it had when last seen. Sample often enough that an ending thread's last
// moments do not matter.
class TaskAccount {
public:
    explicit TaskAccount(pid_t pid) : pid(pid) {}

    // Reads every thread now; the totals of all threads ever seen.
    TaskTotals sample();
    // Each thread's CPU wait at every sample.
    std::vector<Samples> waitsPerThread() const;

    // The whole life of an ended and reaped process, from its rusage.
    static TaskTotals ofUsage(const rusage& usage);

private:
    pid_t pid;
    std::map<pid_t, TaskTotals> threads;
    std::map<pid_t, Samples> waits;
    TaskTotals total;
};

// A field of /proc/PID/status in kB, such as VmRSS or VmHWM; -1 if gone.
long statusKb(pid_t pid, const char* sField);

#endif
