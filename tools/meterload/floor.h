#ifndef METERLOAD_FLOOR_H
#define METERLOAD_FLOOR_H

#include <memory>
#include <string>
#include <vector>

#include "meters.h"
#include "process.h"
#include "settings.h"
#include "support.h"
#include "taskaccount.h"

// What reading the meters costs at the least: twins of tallyvolt's meters,
// on terminals of their own, read by readers that only read and discard.
// Either meterload's own reader (for one meter a blocking read loop; for
// more, one epoll_wait and a read per ready terminal) or cat, one for each
// twin meter.
class Floor {
public:
    explicit Floor(const Settings& s);
    ~Floor();
    Floor(const Floor&) = delete;
    Floor& operator=(const Floor&) = delete;

    // The readers' totals so far, summed.
    TaskTotals sample();
    // What the report calls it.
    const char* name() const { return bCat ? "floor (cat)" : "floor"; }

private:
    void startOwnReader(int nMeters);
    void startCats(int nMeters);

    bool bCat;
    TempDir ports;
    MeterSimulators twins;
    std::vector<Fd> devices;  // the terminals handed to cat
    std::vector<Child> readers;
    std::vector<TaskAccount> accounts;
};

#endif
