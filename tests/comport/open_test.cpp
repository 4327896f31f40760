#include "comport.h"
#include "ptyportfixture.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

TEST(ComPortOpen, ReportsMissingDevicesAsNotExisting)
{
    PortDir ports;
    PtyPair gone;
    ports.link(2, "/nonexistent/ttyX");
    ports.plainFile(3);
    ports.link(4, "/dev/null");  // a device, but no terminal
    ASSERT_EQ(mkdir((ports.path() + "/com5").c_str(), 0755), 0);
    ports.link(6, gone.slavePath());
    gone.hangUp();  // its device node goes with the other side

    // Port 1 has no entry: with a port folder, /dev/ttyS0 is never tried.
    for (int port : {1, 2, 3, 4, 5, 6, 8, 254, 0, -1}) {
        SCOPED_TRACE(testing::Message() << "port " << port);
        ComPort com;
        EXPECT_FALSE(com.open(port));
        EXPECT_EQ(com.getComError(), ComPort::COMPORT_NOTEXISTS);
        EXPECT_STREQ(com.getComErrorString(), "Port existiert nicht");
        EXPECT_EQ(com.getPort(), port);
    }
}

// A port folder that is misspelt or gone still keeps the real devices out
// of reach: no port exists then.
TEST(ComPortOpen, NamedPortFolderThatIsNoFolderHoldsNoPorts)
{
    PortDir ports;
    ports.plainFile(9);
    const std::string sNotAFolder = ports.path() + "/com9";
    for (const std::string& sPortDir : {ports.path() + "/missing", sNotAFolder}) {
        SCOPED_TRACE(sPortDir);
        setenv("TALLYVOLT_PORTS", sPortDir.c_str(), 1);
        for (int port : {1, 3, 33}) {
            ComPort com;
            EXPECT_FALSE(com.open(port));
            EXPECT_EQ(com.getComError(), ComPort::COMPORT_NOTEXISTS);
        }
    }
    // PortDir puts the variable back as it found it.
}

TEST_F(PtyPortTest, OpensAndReopensAfterClose)
{
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(testing::Message() << "open " << i + 1);
        ComPort com;
        ASSERT_TRUE(com.open(PORT));
        EXPECT_EQ(com.getComError(), ComPort::NO_ERROR);
        EXPECT_STREQ(com.getComErrorString(), "");
        EXPECT_EQ(com.getPort(), PORT);
        ASSERT_TRUE(com.init(2400, 8, 0, 0));
        com.close();
        // The exclusive flag belongs to the terminal, which outlives the
        // close here; it must not be left behind.
        int iExclusive = -1;
        ASSERT_EQ(ioctl(pty.slave(), TIOCGEXCL, &iExclusive), 0);
        EXPECT_EQ(iExclusive, 0);
    }
}

namespace {

// A holder of the port that is not this ComPort; dropping it releases it.
using Holder = std::function<std::shared_ptr<void>(const PtyPair&)>;

std::shared_ptr<void> holdByDescriptor(const PtyPair& pty, bool bLock, bool bExclusive)
{
    int fd = open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("open " + pty.slavePath());
    if (bLock)
        flock(fd, LOCK_EX);
    if (bExclusive)
        ioctl(fd, TIOCEXCL);
    return std::shared_ptr<void>(nullptr, [fd, bExclusive](void*) {
        if (bExclusive)
            ioctl(fd, TIOCNXCL);
        close(fd);
    });
}

}  // namespace

TEST_F(PtyPortTest, SecondOpenOfAHeldPortFails)
{
    const struct {
        const char* sHolder;
        Holder hold;
    } holders[] = {
        {"another ComPort",
         [](const PtyPair&) {
             auto pCom = std::make_shared<ComPort>();
             if (!pCom->open(PORT))
                 throw std::runtime_error("first open failed");
             return std::shared_ptr<void>(nullptr, [pCom](void*) { pCom->close(); });
         }},
        {"a program that only locks", [](const PtyPair& p) { return holdByDescriptor(p, true, false); }},
        {"a program that only sets TIOCEXCL",
         [](const PtyPair& p) { return holdByDescriptor(p, false, true); }},
    };
    for (const auto& h : holders) {
        SCOPED_TRACE(h.sHolder);
        std::shared_ptr<void> pHeld = h.hold(pty);
        for (int i = 0; i < 2; ++i) {  // a refused open must not free the port
            ComPort com;
            EXPECT_FALSE(com.open(PORT));
            EXPECT_EQ(com.getComError(), ComPort::OPEN_FAILED);
            EXPECT_STREQ(com.getComErrorString(), "open fehlgeschlagen");
            EXPECT_EQ(com.getOpenRefusal(), ComPort::REFUSED_IN_USE);
            EXPECT_EQ(com.getPort(), PORT);
        }
        pHeld.reset();
        ComPort com;
        EXPECT_TRUE(com.open(PORT));
        com.close();
    }
}

// The usual Linux case: the device belongs to a group the user is not in.
// Root may open anything, so the open runs in a child that gives it up.
TEST_F(PtyPortTest, DeniedAccessIsToldApartFromAHeldPort)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to become a user without access";
    ASSERT_EQ(chmod(ports.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(pty.slavePath().c_str(), 0600), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const uid_t nobody = 65534;
        if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)
            _exit(2);
        ComPort com;
        const bool bDenied = !com.open(PORT) && com.getComError() == ComPort::OPEN_FAILED &&
                             com.getOpenRefusal() == ComPort::REFUSED_ACCESS &&
                             com.getSystemError() == EACCES;
        _exit(bDenied ? 0 : 1);
    }
    int iStatus = 0;
    ASSERT_EQ(waitpid(pid, &iStatus, 0), pid);
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0) << "status " << iStatus;
}

// The descriptor number is free again after the first close; a second
// close must not take it from whoever has it now.
TEST_F(PtyPortTest, SecondCloseDoesNothing)
{
    ComPort com;
    ASSERT_TRUE(com.open(PORT));
    ASSERT_TRUE(com.init(2400, 8, 0, 0));
    com.close();
    const int fdReused = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fdReused, 0);
    com.close();
    EXPECT_NE(fcntl(fdReused, F_GETFD), -1);
    close(fdReused);
}
