#ifndef TALLYVOLT_TEST_E2EFIXTURE_H
#define TALLYVOLT_TEST_E2EFIXTURE_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "consolerun.h"
#include "metersim.h"
#include "ptypair.h"
#include "workdir.h"

// Generous limits: the waits that matter are the program's own (the probe
// of a silent port, the time-out), and a loaded machine may be slow.
constexpr int START_MS = 10000;
constexpr int EXIT_MS = 10000;

// Texts of the console, as the program writes them (code page 850).
extern const std::string SEARCH;         // "Suche DT-9062  "
extern const std::string BACK_TO_START;  // 8 blanks, 80 backspaces
extern const std::string ANNOUNCEMENT;   // "Messung läuft, ...", line end
extern const std::string STARS;          // 53 asterisks, line end
// The line of stars seen from the line before: unlike STARS alone, not
// found in the banner.
extern const std::string STARS_LINE;

// The five banner lines, each with its line end. The fourth, a notice in
// the program's own words, is taken from output after its shape is checked.
std::string expectBanner(const std::string& output);
// Where the five lines of the banner end in output.
size_t bannerEnd(const std::string& output);
// The output without the spinner's steps (a backspace and one of | / - \)
// behind each search text: how many steps a probe takes depends on timing.
std::string withoutSpinner(const std::string& output);
// The characters of those steps, in the order drawn.
std::string spinnerSteps(const std::string& output);
// What follows the first occurrence of marker, or "" when it is missing.
std::string after(const std::string& output, const std::string& marker);
// The console up to the end of the announcement (its line of stars), and
// what follows it: header, data lines and errors of the run.
std::string untilRun(const std::string& output);
std::string afterAnnouncement(const std::string& output);

bool exitedWith(int status, int code);
bool killedBy(int status, int sig);

// Each test has its own folder of ports, working directory and meters.
class E2eTest : public testing::Test {
protected:
    // dt9062sim options after --link, e.g. {"--meter", "3=1.234,V,DC"}.
    void startMeters(const std::vector<std::string>& args);
    std::unique_ptr<ConsoleRun> run(const std::vector<std::string>& args,
                                    const std::string& sLocale = "C",
                                    const std::string& sTypedAhead = "");
    // The program as a user without any rights of the test's own (nobody
    // when the test runs as root); the port folder and the working
    // directory are opened to everyone for it. The caller skips the test
    // unless unprivilegedUser() allows it.
    std::unique_ptr<ConsoleRun> runUnprivileged(const std::vector<std::string>& args);

    PortDir ports;
    WorkDir work;
    std::unique_ptr<MeterSim> meters;
};

#endif
