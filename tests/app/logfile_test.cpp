// The log file under outside hands, as every system allows them: rotated by
// copying and truncating, renamed, deleted.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "apperror.h"
#include "caughterror.h"
#include "logfile.h"
#include "templogfile.h"

namespace {

std::string bytesOf(const std::string& sPath)
{
    std::ifstream file(sPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(LogFile, EmptiesTheFileThenAppendsSoARotationLeavesNoHole)
{
    TempLogFile log;
    log.writeLine("old");
    // Opened anew, as the next run does: emptied.
    log.open(log.path());
    EXPECT_EQ(log.str(), "");
    log.writeLine("1\t1.5");
    log.writeLine("2\t2.5");
    EXPECT_EQ(log.str(), "1\t1.5\n2\t2.5\n");
    EXPECT_EQ(bytesOf(log.path()), std::string("1\t1.5") + LOG_LINE_END + "2\t2.5" + LOG_LINE_END);

    // Copy and truncate in place, as a log rotation does it.
    const std::string sCopy = log.str();
    std::filesystem::resize_file(log.path(), 0);
    log.writeLine("3\t3.5");
    EXPECT_EQ(bytesOf(log.path()).find('\0'), std::string::npos);
    EXPECT_EQ(sCopy + log.str(), "1\t1.5\n2\t2.5\n3\t3.5\n");
}

// The open file counts, not its name. (Deleted, it is a write error: a
// test of POSIX systems, as Wine does not tell a pending deletion.)
TEST(LogFile, RenamedFileIsStillTheLog)
{
    TempLogFile log;
    log.writeLine("1");
    const std::string sMoved = log.path() + ".moved";
    std::filesystem::rename(log.path(), sMoved);
    EXPECT_EQ(catchCode([&] { log.writeLine("2"); }).iCode, 0);
    log.close();
    EXPECT_EQ(bytesOf(sMoved), std::string("1") + LOG_LINE_END + "2" + LOG_LINE_END);
    std::filesystem::remove(sMoved);
}

}  // namespace
