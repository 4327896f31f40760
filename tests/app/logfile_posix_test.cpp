// The log file under outside hands: rotated, moved, deleted, or a pipe.

#include <gtest/gtest.h>

#include <fcntl.h>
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

TEST(LogFile, EmptiesTheFileThenAppendsSoARotationLeavesNoHole)
{
    TempDir dir("log");
    const std::string sFile = dir.file("log.txt");
    std::FILE* pOld = std::fopen(sFile.c_str(), "w");
    ASSERT_NE(pOld, nullptr);
    std::fputs("old content\n", pOld);
    std::fclose(pOld);

    LogFile log;
    log.open(sFile);
    EXPECT_EQ(readFile(sFile), "");
    log.writeLine("1\t1.5");
    log.writeLine("2\t2.5");
    EXPECT_EQ(readFile(sFile), "1\t1.5\n2\t2.5\n");

    // Copy and truncate in place, as a log rotation does it.
    const std::string sCopy = readFile(sFile);
    ASSERT_EQ(truncate(sFile.c_str(), 0), 0);
    log.writeLine("3\t3.5");
    EXPECT_EQ(readFile(sFile), "3\t3.5\n");
    EXPECT_EQ(sCopy + readFile(sFile), "1\t1.5\n2\t2.5\n3\t3.5\n");
}

// The open file counts, not its name: moved, it is still the log; deleted
// or replaced, its lines would go nowhere.
TEST(LogFile, MovedFileIsStillTheLogDeletedOneIsAWriteError)
{
    const struct {
        const char* pCase;
        bool bGone;
        void (*change)(const TempDir& dir);
    } cases[] = {
        {"renamed", false,
         [](const TempDir& dir) {
             rename(dir.file("log.txt").c_str(), dir.file("moved.txt").c_str());
         }},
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
            const std::string sMoved =
                readFile(dir.file("moved.txt")) + readFile(dir.file("old/moved.txt"));
            EXPECT_EQ(sMoved, "1\n2\n");
        }
        unlink(dir.file("old/moved.txt").c_str());
        rmdir(dir.file("old").c_str());
    }
}

TEST(LogFile, FailedWriteIsAWriteError)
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
TEST(LogFile, PipeWithoutAReaderIsRefusedAtOnce)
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
