#include "comport.h"
#include "ptyportfixture.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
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
            EXPECT_EQ(com.getPort(), PORT);
        }
        pHeld.reset();
        ComPort com;
        EXPECT_TRUE(com.open(PORT));
        com.close();
    }
}
