/*
 * Gives each run its own folder under /tmp, with the help file in it, and deletes the folder with
 * the object. The other methods take names relative to that folder.
 */
#include "workdir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

WorkDir::WorkDir()
{
    char tmpl[] = "/tmp/tallyvolt-work-XXXXXX";
    // mkdtemp writes the unique name over the X's, so the template must be a writable array.
    if (!mkdtemp(tmpl))
        throw std::runtime_error("mkdtemp failed");
    sPath = tmpl;
    std::filesystem::copy_file(TALLYVOLT_HELPFILE, sPath + "/tallyvolthelp.txt");
}

WorkDir::~WorkDir()
{
    // With an error code remove_all does not throw on a file system error, which a destructor must
    // not let out.
    std::error_code ec;
    std::filesystem::remove_all(sPath, ec);
}

std::string WorkDir::read(const std::string& sName) const
{
    return readFile(sPath + "/" + sName);
}

bool WorkDir::has(const std::string& sName) const
{
    return std::filesystem::exists(sPath + "/" + sName);
}

// Counts the direct entries, the help file included, so a fresh folder gives 1.
size_t WorkDir::fileCount() const
{
    std::filesystem::directory_iterator it(sPath);
    return static_cast<size_t>(std::distance(it, std::filesystem::directory_iterator()));
}

std::string readFile(const std::string& sPath)
{
    std::ifstream file(sPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}
