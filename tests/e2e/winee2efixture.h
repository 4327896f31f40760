#ifndef TALLYVOLT_TEST_WINEE2EFIXTURE_H
#define TALLYVOLT_TEST_WINEE2EFIXTURE_H

#include <gtest/gtest.h>

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "consolerun.h"
#include "e2etexts.h"
#include "exitstatus.h"
#include "screentext.h"
#include "simprocess.h"
#include "workdir.h"

// The Windows program under Wine, in the prefix that the test run shares
// (WINEPREFIX names it; tools/wineprefix.sh made it and keeps its server
// up). The prefix's folder dosdevices holds the ports: the simulator links
// its meters there as com<n>.
//
// Wine's server links COM1, COM2, ... to the machine's serial devices when
// it starts, and takes /dev/ttyS<n-1> for a port without a link: a test
// names only ports 5 and above, and cases run one at a time, each with its
// own meters. The search of every port runs only through runShielded.
class WineE2eTest : public testing::Test {
protected:
    void SetUp() override;

    const std::string& prefix() const { return sPrefix; }
    std::string dosDevices() const { return sPrefix + "/dosdevices"; }
    // dt9062sim options after --link, e.g. {"--meter", "5=1.234,V,DC"}.
    void startMeters(const std::vector<std::string>& args);

    // tallyvolt.exe with args in a console of its own (a UTF-8 terminal),
    // standard output on the console or, when named, in a file of the
    // working directory.
    std::unique_ptr<ConsoleRun> run(const std::vector<std::string>& args,
                                    const std::string& sStdoutFile = "");
    // Another copy of the program, sExe, the same way.
    std::unique_ptr<ConsoleRun> runExe(const std::string& sExe,
                                       const std::vector<std::string>& args);
    // The same where the machine's serial devices cannot be reached
    // (tools/serialshield.sh).
    std::unique_ptr<ConsoleRun> runShielded(const std::vector<std::string>& args);
    // A command line of Wine's command interpreter (cmd /c), in which the
    // word PROGRAM stands for tallyvolt.exe.
    std::unique_ptr<ConsoleRun> runInCmd(const std::vector<std::string>& words);

    WorkDir work;
    std::unique_ptr<MeterSim> meters;

private:
    std::unique_ptr<ConsoleRun> start(std::vector<std::string> words,
                                      const std::vector<std::string>& args,
                                      const std::string& sStdoutFile);

    std::string sPrefix;
};

// The console as a terminal shows it.
std::string screen(const ConsoleRun& console);
// Text with Windows line ends, as "\n" ends lines.
std::string crlf(const std::string& text);

// True when the prefix's server runs in a mount namespace of its own in
// which every /dev/ttyS*, /dev/ttyUSB* and /dev/ttyACM* of the machine is
// no device: the server is what opens a port's device for a program.
// Otherwise false, with the reason in sWhy.
bool serverShielded(const std::string& sPrefix, std::string& sWhy);
// True when every link of dosDevices that leads into /dev leads to a
// pseudo-terminal; otherwise false, naming the first other in sWhy.
bool noRealDeviceLinked(const std::string& sDosDevices, std::string& sWhy);
// CPU seconds used so far by the processes of the session that sid leads:
// the program and Wine's console host, which shares the session.
double sessionCpuSeconds(pid_t sid);
// The processes of that session whose command line holds sName.
std::vector<pid_t> sessionProcesses(pid_t sid, const std::string& sName);

#endif
