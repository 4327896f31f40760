// The log file under outside hands, as every system allows them: rotated by
// copying and truncating, renamed, deleted.

#include <gtest/gtest.h>

#include <chrono>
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

// A template's "\n" ends a row as the line's own end does, so that a file
// has one kind of line end throughout: on Windows CR LF, which Notepad and
// spreadsheets split at.
TEST(LogFile, RowsInsideALineEndAsTheLineDoes)
{
    const std::string E = LOG_LINE_END;
#ifdef _WIN32
    ASSERT_EQ(E, "\r\n");
#else
    ASSERT_EQ(E, "\n");
#endif
    TempLogFile log;
    log.writeLine("Start am 1.1.2027\nNr.\tZeit");
    log.writeLine("\nmitten\n\n");
    // A CR LF typed into a template is left as it is.
    log.writeLine("a\r\nb");
    EXPECT_EQ(bytesOf(log.path()), "Start am 1.1.2027" + E + "Nr.\tZeit" + E + E + "mitten" + E +
                                       E + E + "a\r\nb" + E);
}

// A byte-order mark belongs to the start of the file once: a rotation
// that empties the file later must not make a second one, and reopening
// with none leaves none.
TEST(LogFile, StartBytesOnlyAtTheStartOfTheEmptiedFile)
{
    const std::string BOM = "\xEF\xBB\xBF";
    TempLogFile log;
    log.open(log.path(), BOM);
    log.writeLine("\xC2\xB0" "C");
    EXPECT_EQ(bytesOf(log.path()), BOM + "\xC2\xB0" "C" + LOG_LINE_END);
    std::filesystem::resize_file(log.path(), 0);
    log.writeLine("2");
    EXPECT_EQ(bytesOf(log.path()), std::string("2") + LOG_LINE_END);
    log.open(log.path());
    log.writeLine("3");
    EXPECT_EQ(bytesOf(log.path()), std::string("3") + LOG_LINE_END);
}

// A folder deep in a synchronised tree: past the 260 characters that
// Windows once allowed a path.
TEST(LogFile, PathPast260CharactersIsOpened)
{
    const std::filesystem::path base =
        std::filesystem::temp_directory_path() /
        ("tallyvolt-long-" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    const std::filesystem::path folder = base / std::string(100, 'a') / std::string(100, 'b');
    std::filesystem::create_directories(folder);
    const std::string sPath = (folder / (std::string(80, 'c') + ".csv")).string();
    ASSERT_GT(sPath.size(), 300u);
    {
        LogFile log;
        ASSERT_EQ(catchCode([&] { log.open(sPath); }).sText, "");
        log.writeLine("1");
    }
    EXPECT_EQ(bytesOf(sPath), std::string("1") + LOG_LINE_END);
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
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
