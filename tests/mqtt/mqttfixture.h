#ifndef TALLYVOLT_TEST_MQTTFIXTURE_H
#define TALLYVOLT_TEST_MQTTFIXTURE_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "consolerun.h"
#include "e2etexts.h"
#include "exitstatus.h"
#include "mqttbroker.h"
#include "ptypair.h"
#include "simprocess.h"
#include "workdir.h"

// The program in a console of its own with simulated meters, publishing
// to a mosquitto of the case's own. Skipped where mosquitto is missing.
class MqttE2eTest : public testing::Test {
protected:
    void SetUp() override;

    // dt9062sim options after --link, e.g. {"--meter", "5=1.234,V,DC"}.
    void startMeters(const std::vector<std::string>& args);
    // The program with args; env is added to its environment
    // ("TALLYVOLT_MQTT_PASSWORD=...").
    std::unique_ptr<ConsoleRun> run(const std::vector<std::string>& args,
                                    const std::vector<std::string>& env = {});
    // The lines of a file of the working directory.
    std::vector<std::string> fileLines(const std::string& sFile) const;
    // Waits, reading the console, until sFile holds n lines.
    bool waitForLines(ConsoleRun& console, const std::string& sFile, std::size_t n,
                      int timeoutMs) const;
    // Ends the run with a key; a failure unless it ends with status 0.
    void endRun(ConsoleRun& console) const;

    PortDir ports;
    WorkDir work;
    std::unique_ptr<MeterSim> meters;
};

#endif
