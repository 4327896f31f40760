/*
 * Prepares a temporary working folder with the help file and lets tests inspect it.
 */
#include "workdir.h"

#include <filesystem>
#include <iterator>

WorkDir::WorkDir() : TempDir("work")
{
    std::filesystem::copy_file(TALLYVOLT_HELPFILE, file("tallyvolthelp.txt"));
}

std::string WorkDir::read(const std::string& sName) const
{
    return readFile(file(sName));
}

bool WorkDir::has(const std::string& sName) const
{
    return std::filesystem::exists(file(sName));
}

size_t WorkDir::fileCount() const
{
    std::filesystem::directory_iterator it(path());
    // Counts direct entries, including subfolders and the help file: a fresh folder gives 1.
    return static_cast<size_t>(std::distance(it, std::filesystem::directory_iterator()));
}
