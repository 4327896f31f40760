/*
 * Runs a Windows program under Wine for the end-to-end tests and inspects the Wine server and
 * processes through /proc. SetUp reads the prefix first, because the meters' links and each start
 * depend on it. The run variants differ only in the words they put before the arguments, and all
 * end in start, which launches the console in the test's working directory. The free functions
 * below keep no state: they follow symbolic links in /proc and the prefix to tell what the server
 * can reach, and add up the CPU time or list the processes of a session.
 */
#include "winee2efixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string fromEnvironment(const char* sName)
{
    // An unset variable gives a null pointer, from which no std::string may be built, so unset and
    // empty look the same to callers.
    const char* s = std::getenv(sName);
    return s ? s : "";
}

// The program's path as Windows programs name it: Wine shows the Unix root
// as drive Z:.
std::string windowsPath(const std::string& sUnixPath)
{
    std::string s = "Z:" + sUnixPath;
    for (char& c : s)
        if (c == '/')
            c = '\\';
    return s;
}

// The empty string stands for every failure: no link, no permission, or a process that ended
// meanwhile.
std::string readLink(const std::string& sPath)
{
    std::error_code ec;
    std::filesystem::path target = std::filesystem::read_symlink(sPath, ec);
    return ec ? std::string() : target.string();
}

// Digits only, so "412" passes and "self" does not. This keeps the other entries of /proc out and
// makes the later std::stol valid.
bool isPid(const std::string& sName)
{
    return !sName.empty() && sName.find_first_not_of("0123456789") == std::string::npos;
}

std::vector<std::string> serialDevices()
{
    std::vector<std::string> devices;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev", ec)) {
        const std::string sName = entry.path().filename().string();
        // No name begins with two of these prefixes, so a device is listed at most once.
        for (const char* sKind : {"ttyS", "ttyUSB", "ttyACM"})
            if (sName.compare(0, std::strlen(sKind), sKind) == 0)
                devices.push_back(sName);
    }
    return devices;
}

}  // namespace

void WineE2eTest::SetUp()
{
    // The assertions end SetUp early, and the test body then does not run with an empty or wrong
    // prefix.
    sPrefix = fromEnvironment("WINEPREFIX");
    ASSERT_FALSE(sPrefix.empty()) << "WINEPREFIX names no prefix (tools/wineprefix.sh makes one)";
    ASSERT_TRUE(std::filesystem::is_directory(dosDevices())) << dosDevices();
}

void WineE2eTest::startMeters(const std::vector<std::string>& args)
{
    // The new simulator is built before the assignment destroys an earlier one, so on a second
    // call both exist for a moment.
    meters = std::make_unique<MeterSim>(dosDevices(), args);
}

std::unique_ptr<ConsoleRun> WineE2eTest::start(std::vector<std::string> words,
                                               const std::vector<std::string>& args,
                                               const std::string& sStdoutFile)
{
    ConsoleCommand command;
    // The file must be copied before the next line moves words away; words must hold at least one
    // entry.
    command.sFile = words.front();
    command.words = std::move(words);
    command.env = {"WINEPREFIX=" + sPrefix, "PATH=" + fromEnvironment("PATH"),
                   "HOME=" + fromEnvironment("HOME"), "LC_ALL=C.UTF-8", "TZ=UTC"};
    command.sStdoutFile = sStdoutFile;
    return std::make_unique<ConsoleRun>(command, args, work.path());
}

std::unique_ptr<ConsoleRun> WineE2eTest::run(const std::vector<std::string>& args,
                                             const std::string& sStdoutFile)
{
    return start({WINERUN_SH, TALLYVOLT_EXE}, args, sStdoutFile);
}

std::unique_ptr<ConsoleRun> WineE2eTest::runExe(const std::string& sExe,
                                                const std::vector<std::string>& args)
{
    return start({WINERUN_SH, sExe}, args, "");
}

std::unique_ptr<ConsoleRun> WineE2eTest::runShielded(const std::vector<std::string>& args)
{
    // The shield script comes first, so that it starts the Wine script and, through it, the
    // program.
    return start({SERIALSHIELD_SH, WINERUN_SH, TALLYVOLT_EXE}, args, "");
}

std::unique_ptr<ConsoleRun> WineE2eTest::runInCmd(const std::vector<std::string>& words)
{
    std::vector<std::string> line;
    // Only a word that is exactly PROGRAM is replaced; the path gets drive Z: and backslashes, as
    // "/a/b.exe" becomes "Z:\a\b.exe".
    for (const std::string& sWord : words)
        line.push_back(sWord == "PROGRAM" ? windowsPath(TALLYVOLT_EXE) : sWord);
    return start({WINERUN_SH, "cmd", "/c"}, line, "");
}

std::string screen(const ConsoleRun& console)
{
    return screenText(console.output());
}

// Each "\n" gains a "\r", even one that already has it, so the text passed in must use plain "\n".
std::string crlf(const std::string& text)
{
    std::string s;
    for (char c : text) {
        if (c == '\n')
            s += '\r';
        s += c;
    }
    return s;
}

// Works in three steps: find the server by its working directory, compare its mount namespace with
// the test's own, then look at each serial device through the server's root. The first step that
// fails sets sWhy; on success sWhy is left alone.
bool serverShielded(const std::string& sPrefix, std::string& sWhy)
{
    struct stat st{};
    if (stat(sPrefix.c_str(), &st) != 0) {
        sWhy = "no prefix " + sPrefix;
        return false;
    }
    // The server works in a folder named for the prefix's device and inode.
    char sServerDir[64];
    // Both numbers are in hexadecimal: device 0x801 and inode 0x2a give "/server-801-2a". Two
    // 16-digit numbers still fit the buffer.
    std::snprintf(sServerDir, sizeof sServerDir, "/server-%llx-%llx",
                  static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    std::string sServer;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        if (!isPid(entry.path().filename().string()))
            continue;
        const std::string sCwd = readLink(entry.path().string() + "/cwd");
        // The size test must come first: for a shorter path the subtraction would wrap around and
        // compare would throw.
        if (sCwd.size() >= std::strlen(sServerDir)
            && sCwd.compare(sCwd.size() - std::strlen(sServerDir), std::string::npos, sServerDir) == 0
            && readLink(entry.path().string() + "/exe").find("wineserver") != std::string::npos)
            sServer = entry.path().string();
    }
    if (sServer.empty()) {
        sWhy = "no Wine server runs for " + sPrefix;
        return false;
    }
    // The link's text identifies the namespace, so equal texts mean that the server sees the same
    // mounts as this test.
    if (readLink(sServer + "/ns/mnt") == readLink("/proc/self/ns/mnt")) {
        sWhy = "the Wine server shares the machine's mount namespace (tools/wineprefix.sh could not "
               "start it behind tools/serialshield.sh)";
        return false;
    }
    // The names come from the test's own /dev, while /proc/<pid>/root leads to the same path as
    // the server sees it. A name that cannot be examined there counts as a failure, not as
    // shielded.
    for (const std::string& sDevice : serialDevices()) {
        struct stat seen{};
        const std::string sSeen = sServer + "/root/dev/" + sDevice;
        if (stat(sSeen.c_str(), &seen) != 0) {
            sWhy = "cannot see /dev/" + sDevice + " as the Wine server does: " + std::strerror(errno);
            return false;
        }
        if (S_ISCHR(seen.st_mode)) {
            sWhy = "the Wine server can reach /dev/" + sDevice;
            return false;
        }
    }
    return true;
}

bool noRealDeviceLinked(const std::string& sDosDevices, std::string& sWhy)
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(sDosDevices, ec)) {
        const std::string sTarget = readLink(entry.path().string());
        // Targets outside /dev pass, as do entries that are no links, whose target reads as empty.
        // "/dev/pts/3" passes and "/dev/ttyS0" fails.
        if (sTarget.compare(0, 5, "/dev/") == 0 && sTarget.compare(0, 9, "/dev/pts/") != 0) {
            sWhy = entry.path().string() + " leads to " + sTarget;
            return false;
        }
    }
    // A folder that cannot be opened gives an empty loop, so without this check it would count as
    // having no bad link.
    if (ec) {
        sWhy = "cannot read " + sDosDevices + ": " + ec.message();
        return false;
    }
    return true;
}

double sessionCpuSeconds(pid_t sid)
{
    long lTicks = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        if (!isPid(entry.path().filename().string()))
            continue;
        std::ifstream file(entry.path().string() + "/stat");
        std::string sStat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // Fields after the command's closing parenthesis, from the state on.
        const size_t iClose = sStat.rfind(')');
        if (iClose == std::string::npos)
            continue;
        std::istringstream fields(sStat.substr(iClose + 2));
        std::string sState;
        long lPpid, lPgrp, lSession, lTty, lTpgid, lFlags, lMinflt, lCminflt, lMajflt, lCmajflt,
            lUtime, lStime;
        fields >> sState >> lPpid >> lPgrp >> lSession >> lTty >> lTpgid >> lFlags >> lMinflt
            >> lCminflt >> lMajflt >> lCmajflt >> lUtime >> lStime;
        // A line with too few fields leaves the stream failed and is not counted. The sum is in
        // clock ticks: at 100 ticks a second, 250 give 2.5 seconds.
        if (fields && lSession == sid)
            lTicks += lUtime + lStime;
    }
    return static_cast<double>(lTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::vector<pid_t> sessionProcesses(pid_t sid, const std::string& sName)
{
    std::vector<pid_t> pids;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string sPid = entry.path().filename().string();
        if (!isPid(sPid))
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(sPid));
        std::ifstream file(entry.path().string() + "/cmdline");
        std::string sCommand((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // For a process that has ended, getsid returns -1, which matches no session. The arguments
        // in cmdline are separated by null bytes, so sName is found only within one argument.
        if (getsid(pid) == sid && sCommand.find(sName) != std::string::npos)
            pids.push_back(pid);
    }
    return pids;
}
