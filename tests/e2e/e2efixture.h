#ifndef TALLYVOLT_TEST_E2EFIXTURE_H
#define TALLYVOLT_TEST_E2EFIXTURE_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "consolerun.h"
#include "e2etexts.h"
#include "exitstatus.h"
#include "ptypair.h"
#include "simprocess.h"
#include "workdir.h"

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
