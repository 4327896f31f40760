// --mqtt and its companions on the command line: a refusal says which
// option and why, and ends the reading before anything is searched.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options.h"
#include "runsettings.h"

namespace {

int iHelpShown = 0;

CommandLine read(std::vector<std::string> args, RunSettings& settings)
{
    args.insert(args.begin(), "tallyvolt");
    std::vector<char*> argv;
    for (std::string& sWord : args)
        argv.push_back(&sWord[0]);
    argv.push_back(nullptr);
    return readCommandLine(static_cast<int>(args.size()), argv.data(), settings,
                           [] { ++iHelpShown; });
}

TEST(MqttOptions, SetTheBrokerWhereverTheyStand)
{
    RunSettings settings;
    const CommandLine line = read({"COM5", "--mqtt-discovery", "--mqtt-ca", "ca.pem", "--mqtt",
                                   "mqtts://bench@host/lab/b1", "COM6"},
                                  settings);
    ASSERT_EQ(line.request, CommandRequest::RUN) << line.sRejected;
    EXPECT_TRUE(settings.mqtt.wanted());
    EXPECT_TRUE(settings.mqtt.bDiscovery);
    EXPECT_EQ(settings.mqtt.login.sCaFile, "ca.pem");
    EXPECT_EQ(settings.mqtt.login.target.sPrefix, "lab/b1");
    EXPECT_EQ(line.portWords, (std::vector<std::string>{"COM5", "COM6"}));
    EXPECT_FALSE(RunSettings().mqtt.wanted());
}

// CP850: \x81 is u-umlaut.
TEST(MqttOptions, RefusedWithTheirReason)
{
    const struct {
        std::vector<std::string> args;
        const char* pText;
    } cases[] = {
        {{"--mqtt", "mqtt://host"},
         "Option --mqtt: ung\x81ltige URL \"mqtt://host\" (Pr\x84" "fix fehlt"},
        {{"--mqtt=tcp://host/x"}, "Option --mqtt: ung\x81ltige URL \"tcp://host/x\" (unbekanntes"},
        {{"--mqtt-discovery"}, "Option --mqtt-ca und --mqtt-discovery nur mit --mqtt."},
        {{"--mqtt-ca", "ca.pem", "COM3"}, "Option --mqtt-ca und --mqtt-discovery nur mit --mqtt."},
        {{"--mqtt-ca", "ca.pem", "--mqtt", "mqtt://host/x"},
         "Option --mqtt-ca nur mit einer mqtts://-URL."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        RunSettings settings;
        const CommandLine line = read(c.args, settings);
        EXPECT_EQ(line.request, CommandRequest::REJECTED);
        EXPECT_EQ(line.sRejected.find(c.pText), 0u) << line.sRejected;
    }
}

}  // namespace
