/*
 * Keeps a log file under a unique temporary name, which tests can read or replace through separate
 * streams while it is open.
 */
#include "templogfile.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

TempLogFile::TempLogFile()
{
    static std::atomic<int> iCount{0};
    const auto iStamp = std::chrono::steady_clock::now().time_since_epoch().count();
    // The counter separates files made within one clock tick.
    sPath = (std::filesystem::temp_directory_path() /
             ("tallyvolt-log-" + std::to_string(iStamp) + "-" + std::to_string(++iCount) + ".txt"))
                .string();
    open(sPath);
}

TempLogFile::~TempLogFile()
{
    // Closed first, since Windows may refuse to remove an open file.
    close();
    std::error_code ec;
    std::filesystem::remove(sPath, ec);
}

std::string TempLogFile::str() const
{
    std::ifstream file(sPath);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void TempLogFile::str(const std::string& sText)
{
    std::ofstream(sPath, std::ios::trunc) << sText;
}
