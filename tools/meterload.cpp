// meterload: runs tallyvolt against simulated meters that count their frames
// (dt9062sim --meter 1-N=KIND:count,V --spread; any kind the simulator
// plays, the DT9062 unless --kind says) and measures what it made of
// them: frames sent, logged and missed per meter, the delay from a frame's
// last byte to the line that shows it, tallyvolt's CPU time, wake-ups and
// memory, and beside it, on a second set of simulated meters, the same of a
// floor reader that only reads and discards. Also drives the fault runs:
// spoilt frames, pulled cables, meters falling silent, a console that
// stands still, the program stopped and continued, a log file compared
// with the console.
//
// Usage: meterload [OPTION...] [-- TALLYVOLT-OPTION...]   (meterload --help)
//
// The tallyvolt options default to "-i 0" ("--" alone: no options); the
// data line must be the default one (number, elapsed time, then one value
// per meter).

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "meterload/analysis.h"
#include "meterload/floor.h"
#include "meterload/measurement.h"
#include "meterload/meters.h"
#include "meterload/process.h"
#include "meterload/report.h"
#include "meterload/settings.h"
#include "meterload/support.h"

namespace {

// A console that nobody types on, as a terminal window: the key poll costs
// what it costs a user. Standard output and error stay pipes to read from.
struct Console {
    Fd master;
    Fd slave;

    Console()
    {
        int iMaster = -1, iSlave = -1;
        if (openpty(&iMaster, &iSlave, nullptr, nullptr, nullptr) != 0)
            fail("openpty");
        master.reset(iMaster);
        slave.reset(iSlave);
        fcntl(iMaster, F_SETFD, FD_CLOEXEC);
        fcntl(iSlave, F_SETFD, FD_CLOEXEC);
    }
};

// tallyvolt on ports 1 to N of the folder; the run ends by SIGTERM.
Child startTallyvolt(const Settings& s, const std::string& sPortDir, const std::string& sWorkDir,
                     const Console& console)
{
    SpawnSpec spec;
    spec.args = {s.sTallyvolt};
    spec.args.insert(spec.args.end(), s.tallyvoltArgs.begin(), s.tallyvoltArgs.end());
    if (s.bLog)
        spec.args.insert(spec.args.end(), {"-f", "log.txt"});
    for (int i = 1; i <= s.nMeters; ++i)
        spec.args.push_back("COM" + std::to_string(i));
    spec.sWorkDir = sWorkDir;
    spec.sPortDir = sPortDir;
    spec.bTakeErr = true;
    spec.iConsole = console.slave.get();
    if (s.stopReading.asked())
        spec.iOutPipeSize = 4096;
    return Child(spec);
}

std::string fileText(const std::string& sPath)
{
    std::ifstream in(sPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv)
{
    const Settings s = parseSettings(argc, argv);
    signal(SIGPIPE, SIG_IGN);
    const TempDir ports("ports");
    const TempDir work("work");

    MeterSimulators meters(s, ports.path(), work.path());
    std::unique_ptr<Floor> pFloor;
    if (s.bFloor)
        pFloor = std::make_unique<Floor>(s);

    Console console;
    Child tallyvolt = startTallyvolt(s, ports.path(), work.path(), console);
    console.slave.reset();
    const Observation seen = Measurement(s, tallyvolt, meters, pFloor.get()).run();
    console.master.reset();
    meters.stop();
    const char* sFloorName = pFloor ? pFloor->name() : "";
    pFloor.reset();

    const Analysis analysis =
        analyse(s, seen, meters.sent(), s.bLog ? fileText(work.path() + "/log.txt") : "");
    return report(s, seen, analysis, sFloorName) ? 0 : 1;
}
