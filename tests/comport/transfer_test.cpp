/*
 * Moves bytes through an open ComPort while the test plays the device at the other end of a
 * pseudo-terminal. What pty.send writes waits in the terminal until a read takes it into the
 * port's own store, from which readByte hands out one byte per call; writeByte goes the other way,
 * to pty.receive. SetUp opens and sets the port and TearDown closes it, so a test body starts with
 * a raw line. awaitReceived stands between sending and reading where the result would otherwise
 * depend on when the bytes arrive. Several tests also time the calls, for silence, a signal, a
 * hang-up and a cancel from another thread.
 */
#include "comport.h"
#include "ptyportfixture.h"

#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <thread>
#include <vector>

namespace {

// The wake-up descriptors this process holds: the port makes one only for
// a reader that waits on it alone.
int eventfdsOpen()
{
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        // With an error code read_symlink returns an empty path instead of throwing, so a
        // descriptor that closes while the folder is being listed is simply not counted.
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error).string() == "anon_inode:[eventfd]")
            ++n;
    }
    return n;
}

std::vector<unsigned char> everyByteValue()
{
    std::vector<unsigned char> bytes(256);
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end.
    for (int i = 0; i < 256; ++i)
        bytes[i] = static_cast<unsigned char>(i);
    return bytes;
}

class ComPortTransfer : public PtyPortTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(com.open(PORT));
        ASSERT_TRUE(com.init(2400, 8, 0, 0));
    }
    // Runs even when SetUp failed or the test has closed the port itself, as
    // CloseDropsWhatWasNotHandedOut does, so close must bear being called again.
    void TearDown() override { com.close(); }

    // Blocks until the terminal holds at least n received bytes.
    void awaitReceived(int n)
    {
        double tGiveUp = monotonicMs() + 2000;
        int iWaiting = 0;
        // FIONREAD counts the bytes and leaves them in the terminal, so the port still finds them
        // all. The time limit turns a lost byte into a failure instead of a hang.
        while (ioctl(pty.slave(), FIONREAD, &iWaiting) == 0 && iWaiting < n &&
               monotonicMs() < tGiveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // A fatal failure here leaves only this helper; the test that called it goes on.
        ASSERT_GE(iWaiting, n);
    }

    ComPort com;
};

}  // namespace

TEST_F(ComPortTransfer, EveryByteValueArrivesUnchanged)
{
    // 0x11/0x13 (XON/XOFF), 0x0D/0x0A (line ends), 0x03 (interrupt), 0x7F
    // (erase), 0x04 (end of file) and the high half (ISTRIP) are what a
    // terminal's defaults would eat or change.
    const std::vector<unsigned char> sent = everyByteValue();
    pty.send(sent);
    // readByte returns 0 without an error both for a received 0x00 and for silence. With all 256
    // bytes waiting first, the leading 0 can only be the byte that was sent.
    awaitReceived(256);
    std::vector<unsigned char> received;
    for (size_t i = 0; i < sent.size(); ++i) {
        received.push_back(com.readByte());
        ASSERT_EQ(com.getComError(), ComPort::NO_ERROR);
    }
    EXPECT_EQ(received, sent);
    EXPECT_EQ(com.readByte(), 0);  // and nothing was added
    EXPECT_EQ(com.getComError(), ComPort::NO_ERROR);
    EXPECT_TRUE(pty.receive(50).empty()) << "received bytes were echoed";
}

TEST_F(ComPortTransfer, WaitingBytesAreTakenAtOnceAndHandedOutOneByOne)
{
    const std::vector<unsigned char> sent = {0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    pty.send(sent);
    awaitReceived(5);
    // queued() counts only what the port has taken over: five bytes wait in the terminal, but
    // nothing has been read yet.
    EXPECT_EQ(com.queued(), 0);
    ASSERT_EQ(com.readByte(), sent[0]);
    // One read took them all: the terminal holds none, the port the rest.
    int iWaiting = -1;
    ASSERT_EQ(ioctl(pty.slave(), FIONREAD, &iWaiting), 0);
    EXPECT_EQ(iWaiting, 0);
    EXPECT_EQ(com.queued(), 4);
    // Bytes that arrive meanwhile queue behind those already taken.
    pty.send({0x6F});
    awaitReceived(1);
    for (size_t i = 1; i < sent.size(); ++i) {
        EXPECT_EQ(com.readByte(), sent[i]);
        EXPECT_EQ(com.getComError(), ComPort::NO_ERROR);
    }
    EXPECT_EQ(com.queued(), 0);
    // The store is empty now, so this read goes to the terminal again and only here takes 0x6F.
    EXPECT_EQ(com.readByte(), 0x6F);
    EXPECT_EQ(com.readByte(), 0);
    EXPECT_EQ(com.getComError(), ComPort::NO_ERROR);
}

TEST_F(ComPortTransfer, BytesTakenBeforeAHangUpComeFirst)
{
    pty.send({0x11, 0x22, 0x33});
    awaitReceived(3);
    // This read moves all three bytes into the port, out of reach of the hang-up that follows. The
    // error is due only once the other two have been handed out.
    ASSERT_EQ(com.readByte(), 0x11);
    pty.hangUp();
    EXPECT_EQ(com.readByte(), 0x22);
    EXPECT_EQ(com.readByte(), 0x33);
    EXPECT_EQ(com.getComError(), ComPort::NO_ERROR);
    EXPECT_EQ(com.readByte(), 0);
    EXPECT_EQ(com.getComError(), ComPort::READBYTE_FAILED);
}

TEST_F(ComPortTransfer, CloseDropsWhatWasNotHandedOut)
{
    pty.send({0x11, 0x22});
    awaitReceived(2);
    ASSERT_EQ(com.readByte(), 0x11);
    com.close();
    // 0x22 was still held. If it survived the close, it would turn up as the first byte after the
    // next open.
    EXPECT_EQ(com.queued(), 0);
}

TEST_F(ComPortTransfer, EveryByteValueIsSentUnchanged)
{
    const std::vector<unsigned char> sent = everyByteValue();
    for (unsigned char c : sent) {
        ASSERT_TRUE(com.writeByte(c));
        ASSERT_EQ(com.getComError(), ComPort::NO_ERROR);
        ASSERT_STREQ(com.getComErrorString(), "");
    }
    com.flush();
    // The fixture's line had OPOST and ONLCR on. Were they still set, 0x0A would arrive as 0x0D
    // 0x0A, giving 257 bytes instead of 256.
    EXPECT_EQ(pty.receive(500), sent);
}

TEST_F(ComPortTransfer, FlushKeepsReceivedBytes)
{
    pty.send({0x42, 0x43});
    awaitReceived(2);
    ASSERT_TRUE(com.writeByte(0x55));
    // flush may discard in neither direction: two received bytes are still unread, and 0x55 must
    // reach the other side.
    com.flush();
    EXPECT_EQ(com.readByte(), 0x42);
    EXPECT_EQ(com.readByte(), 0x43);
    EXPECT_EQ(pty.receive(500), std::vector<unsigned char>{0x55});
}

TEST_F(ComPortTransfer, SilentLineReturnsNothingAfterTheReadTimeout)
{
    std::vector<double> ms;
    for (int i = 0; i < 50; ++i) {
        double tStart = monotonicMs();
        unsigned char c = com.readByte();
        ms.push_back(monotonicMs() - tStart);
        ASSERT_EQ(c, 0);
        ASSERT_EQ(com.getComError(), ComPort::NO_ERROR);
    }
    std::sort(ms.begin(), ms.end());
    // Fifty sorted values have no single middle one, so the median is the mean of the 25th and
    // 26th, at indices 24 and 25.
    double dMedian = (ms[24] + ms[25]) / 2;
    std::cout << "silent readByte over 50 reads: min " << ms.front() << " ms, median "
              << dMedian << " ms, max " << ms.back() << " ms\n";
    RecordProperty("silent_read_median_ms", std::to_string(dMedian));
    RecordProperty("silent_read_max_ms", std::to_string(ms.back()));
    // The shortest read is checked against the lower limit and the longest against the upper, so
    // both limits hold for all 50.
    EXPECT_GE(ms.front(), 59.0);
    EXPECT_LE(ms.back(), 250.0);
}

namespace {

// Atomic because the signal handler changes it while the test's own code reads it.
std::atomic<int> iSignals{0};
void countSignal(int) { ++iSignals; }

}  // namespace

TEST_F(ComPortTransfer, SignalEndsTheWaitWithNothingReceived)
{
    struct sigaction action {};
    struct sigaction previous {};
    // Without SA_RESTART the kernel does not resume an interrupted read but lets it fail with
    // EINTR, so the port gets to see the signal.
    action.sa_handler = countSignal;  // no SA_RESTART
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

    // Signals until the read is over, so that one surely lands inside it.
    std::atomic<bool> bDone{false};
    // The signal must go to the reading thread itself; one sent to the whole process could be
    // delivered to the interrupter instead.
    pthread_t reader = pthread_self();
    std::thread interrupter([&] {
        while (!bDone) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            pthread_kill(reader, SIGUSR1);
        }
    });
    double tStart = monotonicMs();
    unsigned char c = com.readByte();
    double dElapsed = monotonicMs() - tStart;
    ComPort::ComError error = com.getComError();
    bDone = true;
    // The thread must be gone before the old action returns: the default action of SIGUSR1 ends
    // the process, so one late signal would end the test run.
    interrupter.join();
    sigaction(SIGUSR1, &previous, nullptr);

    EXPECT_EQ(c, 0);
    EXPECT_EQ(error, ComPort::NO_ERROR);
    // A silent read lasts at least 59 ms in the test above, so less than 50 ms means that the
    // signal cut the wait short.
    EXPECT_LT(dElapsed, 50.0);
    EXPECT_GT(iSignals.load(), 0);
}

TEST_F(ComPortTransfer, HungUpDeviceFailsWithoutSpinning)
{
    pty.hangUp();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(testing::Message() << "read " << i + 1);
        double tStart = monotonicMs();
        EXPECT_EQ(com.readByte(), 0);
        double dElapsed = monotonicMs() - tStart;
        EXPECT_EQ(com.getComError(), ComPort::READBYTE_FAILED);
        EXPECT_STREQ(com.getComErrorString(), "readByte fehlgeschlagen");
        // A read on a hung-up terminal returns at once, so a caller reading in a loop would take
        // up a whole processor. The lower limit checks that a failed readByte still takes its
        // time.
        EXPECT_GE(dElapsed, 55.0);
        EXPECT_LE(dElapsed, 250.0);
    }
    EXPECT_FALSE(com.writeByte('x'));
    EXPECT_EQ(com.getComError(), ComPort::WRITEBYTE_FAILED);
    EXPECT_STREQ(com.getComErrorString(), "writeByte fehlgeschlagen");
    com.flush();  // must come back
}

// The ways a reader of its own takes bytes: what has come, at once; a wait
// for the first byte that another thread can end (only this one costs the
// port a descriptor); a line that has gone.
TEST_F(ComPortTransfer, ReadersTakeWhatHasComeAndCanBeWokenFromOutside)
{
    // Only the difference from this count matters, as the process may hold other eventfds.
    const int nEventfds = eventfdsOpen();
    unsigned char bytes[ComPort::RECEIVE_SIZE];
    EXPECT_EQ(com.readQueued(bytes, sizeof bytes), 0);
    EXPECT_EQ(com.getComError(), ComPort::NO_ERROR);
    pty.send({0x17, 0x2a, 0x3b});
    awaitReceived(3);
    ASSERT_EQ(com.readQueued(bytes, sizeof bytes), 3);
    EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 3),
              (std::vector<unsigned char>{0x17, 0x2a, 0x3b}));
    EXPECT_EQ(eventfdsOpen(), nEventfds);

    pty.send({0x44});
    EXPECT_EQ(com.readAvailable(bytes, sizeof bytes, 1000), 1);
    EXPECT_EQ(bytes[0], 0x44);
    EXPECT_EQ(eventfdsOpen(), nEventfds + 1);

    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        com.cancelWait();
    });
    const double tStart = monotonicMs();
    // The cancel comes after about 50 ms and the timeout only after 5000, so a return within 1000
    // ms is due to the cancel.
    EXPECT_EQ(com.readAvailable(bytes, sizeof bytes, 5000), 0);
    EXPECT_LT(monotonicMs() - tStart, 1000.0);
    stopper.join();
    EXPECT_TRUE(com.waitCancelled());

    pty.hangUp();
    // The count is 0 here just as on the quiet line at the start; only the error tells a lost line
    // from a silent one.
    EXPECT_EQ(com.readQueued(bytes, sizeof bytes), 0);
    EXPECT_EQ(com.getComError(), ComPort::READBYTE_FAILED);
}
