// meterload: runs tallyvolt against simulated meters that count their frames
// (dt9062sim --meter 1-N=count,V --spread) and measures what it made of
// them: frames sent, logged and missed per meter, the delay from a frame's
// last byte to the line that shows it, tallyvolt's CPU time and memory, and
// beside it, on a second set of simulated meters, the CPU time of a floor
// reader that only reads and discards. Also drives the fault runs: spoilt
// frames, pulled cables, a log file compared with the console.
//
// Usage: meterload [OPTION...] [-- TALLYVOLT-OPTION...]   (meterload --help)
//
// The tallyvolt options default to "-i 0" ("--" alone: no options); the
// data line must be the default one (number, elapsed time, then one value
// per meter).

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Settings {
    int nMeters = 1;
    std::string sRate = "max";
    double dSeconds = 60;
    bool bFloor = false;
    bool bLog = false;
    std::vector<std::string> faults;  // dt9062sim --fault
    double dHangUpAfter = -1;         // seconds after the first line
    int nHangUp = 0;                  // how many meters (the first ones) are unplugged
    bool bRequireNoneMissed = false;
    bool bRequireFlatMemory = false;
    double dExpectEndMin = -1;  // the run must end by itself this long after the hang-up
    double dExpectEndMax = -1;
    std::vector<std::string> tallyvoltArgs;
    std::string sTallyvolt = TALLYVOLT_BIN;
};

const char* const USAGE =
    "Usage: meterload [OPTION...] [-- TALLYVOLT-OPTION...]\n"
    "  --meters N            meters on ports 1 to N (default 1)\n"
    "  --rate FPS|max        frames a second per meter (default max, the line's limit)\n"
    "  --seconds S           measured time from the first data line (default 60)\n"
    "  --floor               a floor reader beside it, on meters of its own\n"
    "  --tallyvolt PATH      the program to run (default: the one built with this)\n"
    "  --log                 tallyvolt also writes a log file, compared with the console\n"
    "  --fault KIND[:EVERY]  passed to dt9062sim (may repeat)\n"
    "  --hangup-after S      pulls the cable of the first --hangup meters S seconds\n"
    "  --hangup M            after the first data line (default M = all)\n"
    "  --require-none-missed, --require-flat-memory\n"
    "  --expect-end MIN:MAX  the run ends by itself MIN to MAX seconds after the\n"
    "                        hang-up, with the time-out error\n"
    "Exit status 0 when every check held. Spoilt frames must never be logged.\n";

double now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

[[noreturn]] void fail(const std::string& sWhat)
{
    std::fprintf(stderr, "meterload: %s\n", sWhat.c_str());
    std::exit(2);
}

// --- processes ------------------------------------------------------------

struct Child {
    pid_t pid = -1;
    int iOut = -1;  // its standard output
    int iErr = -1;  // its standard error, when taken
};

// With iConsole (the slave of a pseudo-terminal) the child gets it as its
// controlling terminal and standard input, as in a terminal window, so that
// the key poll costs what it costs a user; standard output and error stay
// pipes to read from.
Child spawn(const std::vector<std::string>& args, const std::string& sWorkDir,
            const std::string& sPortDir, bool bTakeErr, int iConsole = -1)
{
    int out[2];
    int err[2] = {-1, -1};
    if (pipe2(out, O_CLOEXEC) != 0 || (bTakeErr && pipe2(err, O_CLOEXEC) != 0))
        fail("pipe");
    Child child;
    child.pid = fork();
    if (child.pid == 0) {
        // Should meterload die, nothing it started may run on.
        setsid();
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        int iNull = open("/dev/null", O_RDWR);
        if (iConsole >= 0 && ioctl(iConsole, TIOCSCTTY, 0) == 0)
            dup2(iConsole, 0);
        else
            dup2(iNull, 0);
        dup2(out[1], 1);
        dup2(bTakeErr ? err[1] : iNull, 2);
        if (!sWorkDir.empty() && chdir(sWorkDir.c_str()) != 0)
            _exit(126);
        std::vector<char*> argv;
        for (const std::string& s : args)
            argv.push_back(const_cast<char*>(s.c_str()));
        argv.push_back(nullptr);
        std::string sEnv = "TALLYVOLT_PORTS=" + sPortDir;
        char* envp[] = {const_cast<char*>(sEnv.c_str()), const_cast<char*>("LC_ALL=C"),
                        const_cast<char*>("TZ=UTC"), nullptr};
        execve(argv[0], argv.data(), envp);
        _exit(127);
    }
    if (child.pid < 0)
        fail("fork");
    close(out[1]);
    child.iOut = out[0];
    if (bTakeErr) {
        close(err[1]);
        child.iErr = err[0];
    }
    return child;
}

void waitReady(const Child& sim)
{
    std::string sSaid;
    pollfd pfd{sim.iOut, POLLIN, 0};
    while (sSaid.find("ready\n") == std::string::npos) {
        char buf[4096];
        ssize_t n = poll(&pfd, 1, 10000) > 0 ? read(sim.iOut, buf, sizeof buf) : 0;
        if (n <= 0)
            fail("dt9062sim did not get ready: " + sSaid);
        sSaid.append(buf, static_cast<size_t>(n));
    }
}

int stopAndWait(Child& child, rusage* pUsage = nullptr)
{
    int iStatus = 0;
    if (child.pid > 0) {
        kill(child.pid, SIGTERM);
        rusage usage{};
        wait4(child.pid, &iStatus, 0, &usage);
        if (pUsage)
            *pUsage = usage;
        child.pid = -1;
    }
    return iStatus;
}

// The scheduler's account of a process so far, all threads, in seconds.
struct SchedStat {
    double dCpu;   // run on a CPU, user and system
    double dWait;  // ready to run but waiting for a CPU
};

SchedStat schedStat(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    double dCpuNs = -1, dWaitNs = -1;
    in >> dCpuNs >> dWaitNs;
    return {dCpuNs / 1e9, dWaitNs / 1e9};
}

double cpuSeconds(pid_t pid)
{
    return schedStat(pid).dCpu;
}

// A field of /proc/PID/status in kB, such as VmRSS or VmHWM.
long statusKb(pid_t pid, const char* sField)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string sLine;
    while (std::getline(in, sLine)) {
        if (sLine.compare(0, std::strlen(sField), sField) == 0 && sLine[std::strlen(sField)] == ':')
            return std::atol(sLine.c_str() + std::strlen(sField) + 1);
    }
    return -1;
}

// --- the floor: read and discard ------------------------------------------

[[noreturn]] void floorReader(const std::string& sPortDir, int nMeters)
{
    std::vector<int> fds;
    for (int i = 1; i <= nMeters; ++i) {
        std::string sPath = sPortDir + "/com" + std::to_string(i);
        int iFd = open(sPath.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | (nMeters > 1 ? O_NONBLOCK : 0));
        if (iFd < 0)
            _exit(3);
        termios tio{};
        tcgetattr(iFd, &tio);
        cfmakeraw(&tio);
        tio.c_cc[VMIN] = 1;
        tio.c_cc[VTIME] = 0;
        tcsetattr(iFd, TCSANOW, &tio);
        ioctl(iFd, TIOCEXCL);  // so that the simulator keeps its bytes for us
        fds.push_back(iFd);
    }
    char buf[4096];
    if (nMeters == 1) {
        // As cat reads: one blocking read after the other.
        while (read(fds[0], buf, sizeof buf) > 0) {
        }
        _exit(0);
    }
    int iEpoll = epoll_create1(EPOLL_CLOEXEC);
    for (int iFd : fds) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = iFd;
        epoll_ctl(iEpoll, EPOLL_CTL_ADD, iFd, &ev);
    }
    epoll_event events[256];
    for (;;) {
        int n = epoll_wait(iEpoll, events, 256, -1);
        for (int i = 0; i < n; ++i) {
            if (read(events[i].data.fd, buf, sizeof buf) == 0)
                _exit(0);
        }
    }
}

// --- what was sent and what was logged ------------------------------------

struct SentFrame {
    double tSent;
    bool bOk;
    bool bLate;  // intact, but the simulator was held up while sending it
};

// port -> frames, frame k at index k - 1
std::map<int, std::vector<SentFrame>> readSent(const std::string& sPath)
{
    std::map<int, std::vector<SentFrame>> sent;
    std::FILE* p = std::fopen(sPath.c_str(), "r");
    if (!p)
        fail("no record of the frames sent: " + sPath);
    int iPort = 0;
    long iFrame = 0;
    double tSent = 0;
    char sState[16];
    while (std::fscanf(p, "%d %ld %lf %15s", &iPort, &iFrame, &tSent, sState) == 4) {
        std::vector<SentFrame>& frames = sent[iPort];
        frames.resize(static_cast<size_t>(std::max<long>(iFrame, 0)));
        if (iFrame > 0)
            frames[static_cast<size_t>(iFrame - 1)] = {tSent, std::strcmp(sState, "SPOILT") != 0,
                                                        std::strcmp(sState, "LATE") == 0};
    }
    std::fclose(p);
    return sent;
}

// How long tallyvolt waited for a CPU between two times, from the samples
// that enclose them.
using Samples = std::vector<std::pair<double, double>>;  // (time, value)
double cpuWaitBetween(const Samples& samples, double tFrom, double tTo)
{
    if (samples.empty())
        return 0;
    auto before = [](const Samples::value_type& sample, double t) { return sample.first < t; };
    auto itTo = std::lower_bound(samples.begin(), samples.end(), tTo, before);
    auto itFrom = std::lower_bound(samples.begin(), samples.end(), tFrom, before);
    if (itFrom != samples.begin())
        --itFrom;
    if (itTo == samples.end())
        --itTo;
    return itTo->second - itFrom->second;
}

struct Line {
    double tRead;
    std::string sText;
};

// The values of a default data line: number, elapsed time, then per meter
// the value and an empty field.
bool valuesOf(const std::string& sLine, std::vector<long>& values)
{
    values.clear();
    std::vector<std::string> fields;
    std::stringstream ss(sLine);
    std::string sField;
    while (std::getline(ss, sField, '\t'))
        fields.push_back(sField);
    if (fields.size() < 3 || fields[0].empty() ||
        fields[0].find_first_not_of("0123456789") != std::string::npos)
        return false;
    for (size_t i = 2; i < fields.size(); ++i) {
        // The unit beside each value holds no digit.
        if (fields[i].find_first_of("0123456789") == std::string::npos)
            continue;
        values.push_back(std::lround(std::atof(fields[i].c_str())));
    }
    return true;
}

double percentile(std::vector<double> v, double dShare)
{
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(std::ceil(dShare * static_cast<double>(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
}

std::string makeTempDir(const char* sName)
{
    std::string sTemplate = std::string("/tmp/meterload-") + sName + "-XXXXXX";
    if (!mkdtemp(sTemplate.data()))
        fail("mkdtemp");
    return sTemplate;
}

void removeTree(const std::string& sDir)
{
    std::string sCommand = "rm -rf '" + sDir + "'";
    if (std::system(sCommand.c_str()) != 0)
        std::fprintf(stderr, "meterload: could not remove %s\n", sDir.c_str());
}

Settings parse(int argc, char** argv)
{
    Settings s;
    bool bArgsGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string sArg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                fail(sArg + " wants a value");
            return argv[++i];
        };
        if (sArg == "--") {
            bArgsGiven = true;
            for (++i; i < argc; ++i)
                s.tallyvoltArgs.push_back(argv[i]);
        } else if (sArg == "--meters") {
            s.nMeters = std::atoi(value().c_str());
        } else if (sArg == "--rate") {
            s.sRate = value();
        } else if (sArg == "--seconds") {
            s.dSeconds = std::atof(value().c_str());
        } else if (sArg == "--tallyvolt") {
            s.sTallyvolt = value();
        } else if (sArg == "--floor") {
            s.bFloor = true;
        } else if (sArg == "--log") {
            s.bLog = true;
        } else if (sArg == "--fault") {
            s.faults.push_back(value());
        } else if (sArg == "--hangup-after") {
            s.dHangUpAfter = std::atof(value().c_str());
        } else if (sArg == "--hangup") {
            s.nHangUp = std::atoi(value().c_str());
        } else if (sArg == "--require-none-missed") {
            s.bRequireNoneMissed = true;
        } else if (sArg == "--require-flat-memory") {
            s.bRequireFlatMemory = true;
        } else if (sArg == "--expect-end") {
            std::string sRange = value();
            if (std::sscanf(sRange.c_str(), "%lf:%lf", &s.dExpectEndMin, &s.dExpectEndMax) != 2)
                fail("--expect-end wants MIN:MAX");
        } else if (sArg == "--help") {
            std::fputs(USAGE, stdout);
            std::exit(0);
        } else {
            fail("unknown option " + sArg + "\n" + USAGE);
        }
    }
    if (s.nMeters < 1 || s.nMeters > 254)
        fail("--meters wants 1 to 254");
    if (s.dHangUpAfter >= 0 && (s.nHangUp <= 0 || s.nHangUp > s.nMeters))
        s.nHangUp = s.nMeters;
    if (!bArgsGiven)
        s.tallyvoltArgs = {"-i", "0"};
    return s;
}

std::vector<std::string> simArgs(const std::string& sPortDir, const Settings& s, int iFirst,
                                 int iLast, const std::string& sSent,
                                 const std::vector<std::string>& extra)
{
    std::vector<std::string> args = {DT9062SIM_BIN, "--link", sPortDir, "--rate", s.sRate,
                                     "--spread"};
    if (!sSent.empty())
        args.insert(args.end(), {"--sent", sSent});
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.end(),
                {"--meter", std::to_string(iFirst) + "-" + std::to_string(iLast) + "=count,V"});
    return args;
}

}  // namespace

int main(int argc, char** argv)
{
    const Settings s = parse(argc, argv);
    signal(SIGPIPE, SIG_IGN);
    const std::string sPorts = makeTempDir("ports");
    const std::string sWork = makeTempDir("work");

    // The meters of tallyvolt: those to be unplugged in a simulator of their
    // own, whose hang-up time counts from the start of logging.
    std::vector<std::string> faultArgs;
    for (const std::string& sFault : s.faults)
        faultArgs.insert(faultArgs.end(), {"--fault", sFault});
    std::vector<Child> sims;
    std::vector<std::string> sentLogs;
    if (s.nHangUp > 0) {
        sentLogs.push_back(sWork + "/sent-unplugged.txt");
        sims.push_back(spawn(simArgs(sPorts, s, 1, s.nHangUp, sentLogs.back(), faultArgs), "", "",
                             false));
    }
    if (s.nHangUp < s.nMeters) {
        sentLogs.push_back(sWork + "/sent.txt");
        sims.push_back(spawn(simArgs(sPorts, s, s.nHangUp + 1, s.nMeters, sentLogs.back(), faultArgs),
                             "", "", false));
    }
    for (const Child& sim : sims)
        waitReady(sim);

    Child floorSim;
    Child floor;
    std::string sFloorPorts;
    if (s.bFloor) {
        sFloorPorts = makeTempDir("floorports");
        floorSim = spawn(simArgs(sFloorPorts, s, 1, s.nMeters, "", {}), "", "", false);
        waitReady(floorSim);
        floor.pid = fork();
        if (floor.pid == 0 && prctl(PR_SET_PDEATHSIG, SIGTERM) == 0)
            floorReader(sFloorPorts, s.nMeters);
    }

    std::vector<std::string> args = {s.sTallyvolt};
    args.insert(args.end(), s.tallyvoltArgs.begin(), s.tallyvoltArgs.end());
    if (s.bLog)
        args.insert(args.end(), {"-f", "log.txt"});
    for (int i = 1; i <= s.nMeters; ++i)
        args.push_back("COM" + std::to_string(i));
    // A console that nobody types on; the run ends by SIGTERM.
    int iConsoleMaster = -1, iConsole = -1;
    if (openpty(&iConsoleMaster, &iConsole, nullptr, nullptr, nullptr) != 0)
        fail("openpty");
    fcntl(iConsoleMaster, F_SETFD, FD_CLOEXEC);
    fcntl(iConsole, F_SETFD, FD_CLOEXEC);
    const double tLaunch = now();
    Child tv = spawn(args, sWork, sPorts, true, iConsole);
    close(iConsole);

    // Read the console until the measured time is over or tallyvolt ends.
    std::vector<Line> lines;
    std::string sPartial;
    std::string sErr;
    double t0 = -1;
    double tHangUp = -1;
    double dCpu0 = 0, dFloorCpu0 = 0, dCpuAtHangUp = 0;
    double dCpuEnd = -1, dFloorCpuEnd = -1;
    long iPeakKb = -1;
    std::vector<std::pair<double, long>> rss;
    double tNextRss = 0;
    Samples cpuWaits;  // tallyvolt's CPU wait so far
    bool bEnded = false;
    int iStatus = 0;
    double tEnded = -1;
    rusage usage{};
    const double tGiveUp = tLaunch + 60 + s.nMeters * 0.5;
    for (;;) {
        double tNow = now();
        if (t0 < 0 && tNow > tGiveUp)
            fail("no data line within " + std::to_string(tGiveUp - tLaunch) + " s:\n" + sErr);
        if (t0 >= 0 && tNow >= t0 + s.dSeconds)
            break;
        if (tHangUp < 0 && t0 >= 0 && s.dHangUpAfter >= 0 && tNow >= t0 + s.dHangUpAfter) {
            // The simulator of those meters ends, and with it their
            // terminals: tallyvolt sees a hang-up, as when a cable is pulled.
            dCpuAtHangUp = cpuSeconds(tv.pid);
            tHangUp = now();
            stopAndWait(sims[0]);
        }
        cpuWaits.emplace_back(tNow, schedStat(tv.pid).dWait);
        if (t0 >= 0 && tNow >= tNextRss) {
            rss.emplace_back(tNow - t0, statusKb(tv.pid, "VmRSS"));
            tNextRss = tNow + 1;
        }
        pollfd pfds[2] = {{tv.iOut, POLLIN, 0}, {tv.iErr, POLLIN, 0}};
        poll(pfds, 2, 100);
        char buf[65536];
        if (pfds[1].revents) {
            ssize_t n = read(tv.iErr, buf, sizeof buf);
            if (n > 0)
                sErr.append(buf, static_cast<size_t>(n));
        }
        if (pfds[0].revents) {
            ssize_t n = read(tv.iOut, buf, sizeof buf);
            double tRead = now();
            if (n <= 0) {
                rusage u{};
                wait4(tv.pid, &iStatus, 0, &u);
                usage = u;
                tv.pid = -1;
                bEnded = true;
                tEnded = tRead;
                break;
            }
            sPartial.append(buf, static_cast<size_t>(n));
            size_t iEnd;
            while ((iEnd = sPartial.find('\n')) != std::string::npos) {
                lines.push_back({tRead, sPartial.substr(0, iEnd)});
                sPartial.erase(0, iEnd + 1);
                std::vector<long> values;
                if (t0 < 0 && valuesOf(lines.back().sText, values)) {
                    t0 = tRead;
                    dCpu0 = cpuSeconds(tv.pid);
                    if (s.bFloor)
                        dFloorCpu0 = cpuSeconds(floor.pid);
                }
            }
        }
    }
    const double tStop = now();
    if (!bEnded) {
        dCpuEnd = cpuSeconds(tv.pid);
        iPeakKb = statusKb(tv.pid, "VmHWM");
        if (s.bFloor)
            dFloorCpuEnd = cpuSeconds(floor.pid);
        kill(tv.pid, SIGTERM);
        char buf[65536];
        ssize_t n;
        while ((n = read(tv.iOut, buf, sizeof buf)) > 0) {
            sPartial.append(buf, static_cast<size_t>(n));
            size_t iEnd;
            while ((iEnd = sPartial.find('\n')) != std::string::npos) {
                lines.push_back({now(), sPartial.substr(0, iEnd)});
                sPartial.erase(0, iEnd + 1);
            }
        }
        wait4(tv.pid, &iStatus, 0, &usage);
        tv.pid = -1;
    } else {
        dCpuEnd = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        iPeakKb = usage.ru_maxrss;
    }
    {
        char buf[65536];
        ssize_t n;
        while ((n = read(tv.iErr, buf, sizeof buf)) > 0)
            sErr.append(buf, static_cast<size_t>(n));
    }
    close(iConsoleMaster);
    for (Child& sim : sims)
        stopAndWait(sim);
    if (s.bFloor) {
        stopAndWait(floor);
        stopAndWait(floorSim);
    }

    // --- analysis --------------------------------------------------------
    std::map<int, std::vector<SentFrame>> sent;
    for (const std::string& sLog : sentLogs)
        for (auto& entry : readSent(sLog))
            sent[entry.first] = std::move(entry.second);

    int nDataLines = 0;
    long nSpoiltLogged = 0;
    std::vector<double> delays;
    std::vector<long> lastFrame(static_cast<size_t>(s.nMeters), -1);
    std::vector<std::map<long, double>> shown(static_cast<size_t>(s.nMeters));
    std::vector<long> values;
    for (const Line& line : lines) {
        if (!valuesOf(line.sText, values))
            continue;
        ++nDataLines;
        if (values.size() != static_cast<size_t>(s.nMeters))
            fail("a data line without a value for every meter: " + line.sText);
        for (int j = 0; j < s.nMeters; ++j) {
            long& iLast = lastFrame[static_cast<size_t>(j)];
            long v = values[static_cast<size_t>(j)];
            long iFrame = iLast < 0 ? v : iLast + ((v - iLast % 10000) % 10000 + 10000) % 10000;
            if (iFrame == iLast)
                continue;
            iLast = iFrame;
            shown[static_cast<size_t>(j)].emplace(iFrame, line.tRead);
        }
    }

    // Frames that ended between the first data line and the stop, less a
    // margin for the last ones still on their way.
    const double tWindowEnd = (bEnded ? tEnded : tStop) - 0.5;
    long nSent = 0, nLogged = 0, nMissed = 0, nLate = 0, nLateLogged = 0;
    for (int j = 0; j < s.nMeters; ++j) {
        const std::vector<SentFrame>& frames = sent[j + 1];
        const std::map<long, double>& seen = shown[static_cast<size_t>(j)];
        for (const auto& entry : seen) {
            long k = entry.first;
            if (k >= 1 && static_cast<size_t>(k) <= frames.size() && !frames[static_cast<size_t>(k - 1)].bOk) {
                ++nSpoiltLogged;
                std::fprintf(stderr, "meterload: COM%d frame %ld was spoilt but logged\n", j + 1, k);
            }
        }
        for (size_t k = 1; k <= frames.size(); ++k) {
            const SentFrame& f = frames[k - 1];
            if (f.tSent < t0 || f.tSent > tWindowEnd || !f.bOk)
                continue;
            auto it = seen.find(static_cast<long>(k));
            // A frame is the newest from its end to the next one's end, and
            // the capture keeps the newest: when the simulator sent it or
            // the one before late, or tallyvolt waited for a CPU in that
            // time, it may be passed over without any fault of tallyvolt's.
            // Counted apart.
            const double tFrom = k >= 2 ? frames[k - 2].tSent : f.tSent - 0.06;
            const double tTo = k < frames.size() ? frames[k].tSent : f.tSent + 0.06;
            const bool bHeldUp = f.bLate || (k >= 2 && frames[k - 2].bLate) ||
                                 cpuWaitBetween(cpuWaits, tFrom, tTo) > 0.01;
            if (bHeldUp) {
                ++nLate;
                nLateLogged += it != seen.end() ? 1 : 0;
                continue;
            }
            ++nSent;
            if (it == seen.end()) {
                if (++nMissed <= 10)
                    std::fprintf(stderr, "meterload: COM%d frame %zu, sent %.3f s after the first line, "
                                 "never logged\n", j + 1, k, f.tSent - t0);
                continue;
            }
            ++nLogged;
            delays.push_back((it->second - f.tSent) * 1000);
        }
    }

    std::string sLog;
    int nLogLines = -1;
    if (s.bLog) {
        std::ifstream in(sWork + "/log.txt", std::ios::binary);
        sLog.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // The same data lines as the console, and before them the header.
        std::stringstream ss(sLog);
        std::string sLine;
        nLogLines = 0;
        while (std::getline(ss, sLine))
            nLogLines += valuesOf(sLine, values) ? 1 : 0;
    }

    const double dSpan = (bEnded ? tEnded : tStop) - t0;
    std::printf("meters %d, rate %s, options", s.nMeters, s.sRate.c_str());
    for (const std::string& a : s.tallyvoltArgs)
        std::printf(" %s", a.c_str());
    std::printf(", measured %.1f s from the first data line\n", dSpan);
    std::printf("data lines %d\n", nDataLines);
    std::printf("frames sent %ld (%.1f per meter), logged %ld (%.1f per meter), missed %ld\n", nSent,
                static_cast<double>(nSent) / s.nMeters, nLogged,
                static_cast<double>(nLogged) / s.nMeters, nMissed);
    std::printf("spoilt frames logged %ld\n", nSpoiltLogged);
    if (nLate > 0)
        std::printf("not counted above: %ld frames that this machine held the simulator or "
                    "tallyvolt up for over 10 ms around, %ld of them logged\n", nLate, nLateLogged);
    if (!delays.empty())
        std::printf("delay last byte -> line ms: median %.1f, p99 %.1f, max %.1f (%zu frames)\n",
                    percentile(delays, 0.5), percentile(delays, 0.99), percentile(delays, 1.0),
                    delays.size());
    double dCpu = dCpuEnd - dCpu0;
    std::printf("tallyvolt CPU %.3f s = %.2f %% of a core = %.4f s a minute; peak memory %ld kB\n",
                dCpu, 100 * dCpu / dSpan, 60 * dCpu / dSpan, iPeakKb);
    if (s.bFloor) {
        double dFloor = dFloorCpuEnd - dFloorCpu0;
        std::printf("floor CPU %.3f s = %.2f %% of a core = %.4f s a minute; tallyvolt / floor %.2f\n",
                    dFloor, 100 * dFloor / dSpan, 60 * dFloor / dSpan, dCpu / dFloor);
    }
    if (!rss.empty()) {
        long iAt60 = -1, iMaxAfter60 = -1;
        for (const auto& r : rss) {
            if (r.first >= 60 && iAt60 < 0)
                iAt60 = r.second;
            if (r.first >= 60)
                iMaxAfter60 = std::max(iMaxAfter60, r.second);
        }
        std::printf("resident kB: first %ld, at 60 s %ld, highest after 60 s %ld, last %ld\n",
                    rss.front().second, iAt60, iMaxAfter60, rss.back().second);
        if (s.bRequireFlatMemory && (iAt60 < 0 || iMaxAfter60 > iAt60)) {
            std::printf("CHECK FAILED: resident memory grew after the first minute\n");
            iStatus = -1;
        }
    }
    if (s.bLog)
        std::printf("data lines on the console %d, in the log file %d\n", nDataLines, nLogLines);

    bool bGood = nSpoiltLogged == 0;
    if (s.bRequireNoneMissed && (nMissed != 0 || nLogged == 0)) {
        std::printf("CHECK FAILED: frames missed\n");
        bGood = false;
    }
    if (s.bRequireFlatMemory && iStatus == -1)
        bGood = false;
    if (s.bLog && nLogLines != nDataLines) {
        std::printf("CHECK FAILED: the log file does not hold the console's lines\n");
        bGood = false;
    }
    if (tHangUp >= 0) {
        double dAfter = (bEnded ? tEnded : tStop) - tHangUp;
        double dCpuAfter = dCpuEnd - dCpuAtHangUp;
        std::printf("after the hang-up: %s after %.2f s, CPU %.3f s (%.2f %% of a core)\n",
                    bEnded ? "ended by itself" : "still running", dAfter, dCpuAfter,
                    100 * dCpuAfter / dAfter);
        if (!sErr.empty())
            std::printf("error stream ends: %s\n",
                        sErr.substr(sErr.size() > 80 ? sErr.size() - 80 : 0).c_str());
        if (s.dExpectEndMin >= 0) {
            bool bTimedOut = sErr.find("Timeout; Keine Messdaten empfangen.") != std::string::npos;
            if (!bEnded || dAfter < s.dExpectEndMin || dAfter > s.dExpectEndMax || !bTimedOut) {
                std::printf("CHECK FAILED: no time-out error %.1f to %.1f s after the hang-up\n",
                            s.dExpectEndMin, s.dExpectEndMax);
                bGood = false;
            }
        } else if (bEnded) {
            std::printf("CHECK FAILED: the run ended: %s\n", sErr.c_str());
            bGood = false;
        }
    } else if (bEnded) {
        std::printf("CHECK FAILED: tallyvolt ended by itself: %s\n", sErr.c_str());
        bGood = false;
    }
    if (s.dHangUpAfter >= 0 && s.nHangUp < s.nMeters && nLogged == 0) {
        std::printf("CHECK FAILED: the meters still plugged in were not logged\n");
        bGood = false;
    }

    removeTree(sPorts);
    removeTree(sWork);
    if (!sFloorPorts.empty())
        removeTree(sFloorPorts);
    std::printf("%s\n", bGood ? "all checks held" : "SOME CHECK FAILED");
    return bGood ? 0 : 1;
}
