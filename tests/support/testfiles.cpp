/*
 * Reads whole files and manages temporary folders for tests, each folder belonging to one object.
 */
#include "testfiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

std::string readFile(const std::string& sPath)
{
    std::ifstream file(sPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TempDir::TempDir(const std::string& sName)
{
    std::string sTemplate = "/tmp/tallyvolt-" + sName + "-XXXXXX";
    // mkdtemp replaces the X's in place, so sTemplate holds the real name only afterwards.
    if (!mkdtemp(sTemplate.data()))
        throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
    sPath = sTemplate;
}

TempDir::~TempDir()
{
    // A test may have taken the folder away itself.
    std::error_code ec;
    // The error code keeps remove_all from reporting a failure by throwing.
    std::filesystem::remove_all(sPath, ec);
}
