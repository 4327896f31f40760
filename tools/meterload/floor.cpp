/*
 * Runs child processes that read a second set of simulated terminals and throw the bytes away, and
 * sums what these readers cost. The constructor starts either one child in readAndDiscard or one
 * cat per terminal, and only then makes an account from each reader's pid. sample() adds those
 * accounts up. The destructor stops the readers before the simulators that feed them.
 */
#include "floor.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Raw, a read returning as soon as a byte is there, and exclusive: the
// simulator keeps its bytes only for a terminal held so, as a real port
// receives only while a program holds it.
int openTwin(const std::string& sPortDir, int iMeter, bool bNonBlocking)
{
    const std::string sPath = sPortDir + "/com" + std::to_string(iMeter);
    const int iFd = open(sPath.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | (bNonBlocking ? O_NONBLOCK : 0));
    if (iFd < 0)
        return -1;
    termios tio{};
    tcgetattr(iFd, &tio);
    cfmakeraw(&tio);
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    tcsetattr(iFd, TCSANOW, &tio);
    ioctl(iFd, TIOCEXCL);
    return iFd;
}

[[noreturn]] void readAndDiscard(const std::string& sPortDir, int nMeters)
{
    std::vector<int> fds;
    for (int i = 1; i <= nMeters; ++i) {
        // Non-blocking only with several terminals: with one, the blocking read is itself the
        // wait, and an O_NONBLOCK read finding no bytes would return -1 and end the loop below.
        const int iFd = openTwin(sPortDir, i, nMeters > 1);
        if (iFd < 0)
            _exit(3);
        fds.push_back(iFd);
    }
    char buf[4096];
    if (nMeters == 1) {
        // As cat reads: one blocking read after the other.
        while (read(fds[0], buf, sizeof buf) > 0) {
        }
        _exit(0);
    }
    const int iEpoll = epoll_create1(EPOLL_CLOEXEC);
    for (int iFd : fds) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = iFd;
        epoll_ctl(iEpoll, EPOLL_CTL_ADD, iFd, &ev);
    }
    epoll_event events[256];
    for (;;) {
        const int n = epoll_wait(iEpoll, events, 256, -1);
        for (int i = 0; i < n; ++i) {
            // epoll is level-triggered here, so bytes beyond the 4096 of buf make epoll_wait
            // report the terminal again; one read per event is enough.
            if (read(events[i].data.fd, buf, sizeof buf) == 0)
                _exit(0);
        }
    }
}

std::string catPath()
{
    for (const char* sPath : {"/usr/bin/cat", "/bin/cat"})
        if (access(sPath, X_OK) == 0)
            return sPath;
    fail("no cat in /usr/bin or /bin");
}

}  // namespace

Floor::Floor(const Settings& s) : bCat(s.bFloorCat), ports("floorports"), twins(s, ports.path())
{
    if (bCat)
        startCats(s.nMeters);
    else
        startOwnReader(s.nMeters);
    for (const Child& reader : readers)
        accounts.emplace_back(reader.pid());
}

Floor::~Floor()
{
    for (Child& reader : readers)
        reader.stop();
    twins.stop();
}

void Floor::startOwnReader(int nMeters)
{
    const std::string sPortDir = ports.path();
    readers.push_back(Child::runFunction([&] { readAndDiscard(sPortDir, nMeters); }));
}

void Floor::startCats(int nMeters)
{
    const std::string sCat = catPath();
    for (int i = 1; i <= nMeters; ++i) {
        // cat sets no terminal modes, so the terminal is made raw and exclusive here and handed
        // over as its input. It must be blocking, as cat would give up on EAGAIN.
        devices.emplace_back(openTwin(ports.path(), i, false));
        if (devices.back().get() < 0)
            fail("cannot open the floor's meter " + std::to_string(i));
        SpawnSpec spec;
        spec.args = {sCat};
        spec.bTakeOut = false;
        spec.iInput = devices.back().get();
        readers.emplace_back(spec);
    }
}

TaskTotals Floor::sample()
{
    TaskTotals total;
    for (TaskAccount& account : accounts)
        total = total + account.sample();
    return total;
}
