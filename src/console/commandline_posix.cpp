#include "commandline.h"

#include <dirent.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "comport_linux.h"

namespace {

// Where the path leads, every link followed; empty when it leads nowhere.
std::string resolved(const std::string& sPath)
{
    std::unique_ptr<char, decltype(&std::free)> pReal(::realpath(sPath.c_str(), nullptr),
                                                     &std::free);
    return pReal ? std::string(pReal.get()) : std::string();
}

// The number n of a folder entry "com<n>"; 0 for any other name.
int entryPort(const char* pName)
{
    if (std::strncmp(pName, "com", 3) != 0 || pName[3] < '1' || pName[3] > '9')
        return 0;
    char* pEnd = nullptr;
    errno = 0;
    const long lPort = std::strtol(pName + 3, &pEnd, 10);
    return *pEnd == '\0' && errno == 0 && lPort <= INT_MAX ? static_cast<int>(lPort) : 0;
}

// The lowest port whose folder entry leads to sDevice.
int folderPort(const char* sPortDir, const std::string& sDevice)
{
    struct CloseDir {
        void operator()(DIR* pDir) const { ::closedir(pDir); }
    };
    std::unique_ptr<DIR, CloseDir> pDir(::opendir(sPortDir));
    if (!pDir)
        return 0;
    int iFound = 0;
    while (const dirent* pEntry = ::readdir(pDir.get())) {
        const int iPort = entryPort(pEntry->d_name);
        if (iPort == 0 || (iFound != 0 && iPort >= iFound))
            continue;
        if (resolved(std::string(sPortDir) + "/" + pEntry->d_name) == sDevice)
            iFound = iPort;
    }
    return iFound;
}

// The fixed table, read backwards: the port whose device has this name.
int tablePort(const std::string& sDevice)
{
    for (int iPort = 1;; ++iPort) {
        const std::string sPath = comDevicePath(iPort, nullptr);
        if (sPath.empty())
            return 0;
        if (sPath == sDevice)
            return iPort;
    }
}

}  // namespace

const char* systemName()
{
    return "Linux";
}

bool isHelpWord(const char*)
{
    return false;
}

bool isDevicePathWord(const char* pWord)
{
    // Any path, not just one under /dev: a link of one's own to the meter's
    // adapter is a path too, and a word that looks like one must not be
    // passed over for a search of every port.
    return std::strchr(pWord, '/') != nullptr;
}

int devicePathPort(const std::string& sPath)
{
    // Matched by the device a name leads to, so that any of its names
    // (/dev/serial/by-id/..., a link of one's own) finds the same port.
    const std::string sDevice = resolved(sPath);
    if (sDevice.empty())
        return 0;
    if (const char* sPortDir = portFolder())
        return folderPort(sPortDir, sDevice);
    return tablePort(sDevice);
}

std::string portDevice(int iPort)
{
    return resolved(comDevicePath(iPort, portFolder()));
}

std::vector<std::string> systemWords(int argc, char* argv[], int& iReplaced)
{
    // The bytes the shell passed, whatever the locale makes of them.
    iReplaced = 0;
    return std::vector<std::string>(argv, argv + argc);
}
