// The log file under outside hands in the ways only POSIX systems allow:
// replaced while open, moved to another folder, a pipe; and a full disk.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <string>

#include "apperror.h"
#include "caughterror.h"
#include "logfile.h"
#include "testfiles.h"

namespace {

// Moved to another folder of its file system, it is still the log;
// deleted or replaced by another file of its name, its lines would go
// nowhere.
TEST(LogFilePosix, MovedFileIsStillTheLogDeletedOneIsAWriteError)
{
    const struct {
        const char* pCase;
        bool bGone;
        void (*change)(const TempDir& dir);
    } cases[] = {
        {"moved to a subfolder", false,
         [](const TempDir& dir) {
             mkdir(dir.file("old").c_str(), 0700);
             rename(dir.file("log.txt").c_str(), dir.file("old/moved.txt").c_str());
         }},
        {"deleted", true, [](const TempDir& dir) { unlink(dir.file("log.txt").c_str()); }},
        {"replaced", true,
         [](const TempDir& dir) {
             std::fclose(std::fopen(dir.file("other").c_str(), "w"));
             rename(dir.file("other").c_str(), dir.file("log.txt").c_str());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pCase);
        TempDir dir("log");
        LogFile log;
        log.open(dir.file("log.txt"));
        log.writeLine("1");
        c.change(dir);
        const CaughtCode caught = catchCode([&] { log.writeLine("2"); });
        if (c.bGone) {
            EXPECT_EQ(caught.iCode, ERR_LOGFILE_WRITE);
        } else {
            EXPECT_EQ(caught.iCode, 0);
            log.close();
            EXPECT_EQ(readFile(dir.file("old/moved.txt")), "1\n2\n");
        }
    }
}

// A disk that fills up in the middle of a line (here a file-size limit,
// which fails a write the same way): the part taken is cut off again, so
// the file ends with its last whole line.
TEST(LogFilePosix, LineTakenInPartIsCutOffBeforeTheError)
{
    TempDir dir("log");
    LogFile log;
    log.open(dir.file("log.txt"));
    log.writeLine("1\t1.5");

    struct sigaction saIgnore {};
    saIgnore.sa_handler = SIG_IGN;
    struct sigaction saOld {};
    ASSERT_EQ(sigaction(SIGXFSZ, &saIgnore, &saOld), 0);
    rlimit limitOld{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limitOld), 0);
    rlimit limit = limitOld;
    limit.rlim_cur = 10;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const CaughtCode caught = catchCode([&] { log.writeLine("2\t1.625"); });
    setrlimit(RLIMIT_FSIZE, &limitOld);
    sigaction(SIGXFSZ, &saOld, nullptr);

    EXPECT_EQ(caught.iCode, ERR_LOGFILE_WRITE);
    log.close();
    EXPECT_EQ(readFile(dir.file("log.txt")), "1\t1.5\n");
}

TEST(LogFilePosix, FailedWriteIsAWriteError)
{
    LogFile log;
    log.open("/dev/full");
    EXPECT_EQ(catchCode([&] { log.writeLine("1"); }).iCode, ERR_LOGFILE_WRITE);
    log.close();
    EXPECT_FALSE(log.isOpen());
    EXPECT_EQ(catchCode([&] { log.writeLine("1"); }).iCode, ERR_LOGFILE_WRITE);
}

// A pipe that nobody reads is refused at once instead of holding up the
// start; one that is read gets the lines.
TEST(LogFilePosix, PipeWithoutAReaderIsRefusedAtOnce)
{
    TempDir dir("log");
    const std::string sPipe = dir.file("pipe");
    ASSERT_EQ(mkfifo(sPipe.c_str(), 0600), 0);

    auto opening = std::async(std::launch::async, [&] {
        LogFile log;
        return catchCode([&] { log.open(sPipe); });
    });
    if (opening.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // Let the open go, so that the test ends.
        close(open(sPipe.c_str(), O_RDONLY | O_NONBLOCK));
        FAIL() << "the open waits for a reader";
    }
    const CaughtCode caught = opening.get();
    EXPECT_EQ(caught.iCode, ERR_LOGFILE_OPEN);
    EXPECT_EQ(caught.sText, "Fehler beim Oeffnen der Log-Datei\n" + sPipe +
                                ": Die Pipe hat keinen Leser.");

    const int iReader = open(sPipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(iReader, 0);
    LogFile log;
    log.open(sPipe);
    log.writeLine("1\t1.5");
    char sRead[16] = {};
    EXPECT_EQ(read(iReader, sRead, sizeof sRead), 6);
    EXPECT_STREQ(sRead, "1\t1.5\n");
    close(iReader);
}

}  // namespace
