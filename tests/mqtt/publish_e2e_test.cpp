// What a run publishes: its lines, each meter's newest reading, its state
// and Home Assistant's configurations, while the console and the log stay
// as they are without a broker.

#include <gtest/gtest.h>

#include "hostname.h"
#include "jsonquery.h"
#include "mqttoutput.h"
#include "mqttfixture.h"
#include "textparts.h"

namespace {

using MqttPublish = MqttE2eTest;

// The lines at the broker are the log's --json lines, byte for byte and in
// order; the meters' topics hold the newest reading of the last line; the
// state goes online, then offline; and what is retained is there for a
// subscriber that comes after the run.
TEST_F(MqttPublish, LinesReadingsAndStateAsTheLogHasThem)
{
    MqttBroker broker;
    const MqttSubscriber live(broker, {"lab/b1/#"});
    startMeters({"--rate", "10", "--meter", "5=1.234,V,DC,Auto", "--meter", "6=0L,degC"});
    auto console = run({"--mqtt", broker.url("lab/b1"), "--json", "-i", "0", "--count", "5",
                        "-f", "log.json", "COM5", "COM6"});
    ASSERT_TRUE(exitedWith(console->waitExit(START_MS + EXIT_MS), 0)) << console->output();
    EXPECT_EQ(console->output().find("MQTT"), std::string::npos) << console->output();

    const std::vector<std::string> logged = fileLines("log.json");
    ASSERT_EQ(logged.size(), 5u);
    ASSERT_TRUE(live.waitUntil(
        [](const std::vector<std::string>& m) {
            return payloadsOf(m, "lab/b1/status") ==
                   std::vector<std::string>{"online", "offline"};
        },
        5000))
        << broker.log();
    const std::vector<std::string> messages = live.messages();
    EXPECT_EQ(payloadsOf(messages, "lab/b1/line"), logged);
    EXPECT_FALSE(lastRetained(messages, "lab/b1/line"));

    // Each meter's topic: the reading of the last line, with its time.
    const JsonQuery lastTime = queryJson(".time", logged.back());
    ASSERT_EQ(lastTime.iStatus, 0);
    const std::vector<std::string> com5 = payloadsOf(messages, "lab/b1/COM5");
    const std::vector<std::string> com6 = payloadsOf(messages, "lab/b1/COM6");
    ASSERT_FALSE(com5.empty());
    ASSERT_FALSE(com6.empty());
    const std::string sTime = "{\"time\":" + linesOf(lastTime.sOut).front() + ",";
    EXPECT_EQ(com5.back(), sTime + "\"port\":\"COM5\",\"value\":1.234,\"unit\":\"V\","
                                   "\"current\":\"DC\",\"info\":[\"Auto\"],\"kind\":\"DT-9062\"}");
    EXPECT_EQ(com6.back(), sTime + "\"port\":\"COM6\",\"value\":null,\"overload\":\"+\","
                                   "\"unit\":\"\\u00b0C\",\"current\":\"\",\"info\":[],"
                                   "\"kind\":\"DT-9062\"}");

    const MqttSubscriber later(broker, {"lab/b1/#"});
    ASSERT_TRUE(later.waitUntil(
        [](const std::vector<std::string>& m) { return m.size() >= 3; }, 5000));
    const std::vector<std::string> retained = later.messages();
    EXPECT_EQ(payloadsOf(retained, "lab/b1/status"), std::vector<std::string>{"offline"});
    EXPECT_TRUE(lastRetained(retained, "lab/b1/status"));
    EXPECT_EQ(payloadsOf(retained, "lab/b1/COM5"), std::vector<std::string>{com5.back()});
    EXPECT_TRUE(lastRetained(retained, "lab/b1/COM5"));
    EXPECT_EQ(payloadsOf(retained, "lab/b1/COM6"), std::vector<std::string>{com6.back()});
    EXPECT_TRUE(payloadsOf(retained, "lab/b1/line").empty());
}

// Each meter becomes a sensor of its own, under a configuration that
// stays at the broker; a new range of the meter is a new configuration.
TEST_F(MqttPublish, DiscoveryConfigurationForEachMeter)
{
    if (!jsonQueryAvailable())
        GTEST_SKIP() << "jq is not installed";
    MqttBroker broker;
    const MqttSubscriber assistant(broker, {"homeassistant/#"});
    startMeters({"--rate", "10", "--meter", "5=1.234,V,DC", "--meter",
                 "6=12.5,kOhm@4;230.1,V,AC@60"});
    auto console = run({"--mqtt", broker.url("lab/b1"), "--mqtt-discovery", "-i", "0",
                        "--duration", "6", "COM5", "COM6"});
    ASSERT_TRUE(exitedWith(console->waitExit(START_MS + EXIT_MS), 0)) << console->output();

    const std::string sFilter =
        "[.state_topic, .value_template, .unit_of_measurement, .availability_topic, "
        ".payload_available, .payload_not_available, .unique_id, .device.identifiers[0]]";
    const struct {
        int iPort;
        std::vector<std::string> units;
    } sensors[] = {{5, {"V"}}, {6, {"k\xCE\xA9", "V"}}};
    for (const auto& sensor : sensors) {
        const std::string sPort = "COM" + std::to_string(sensor.iPort);
        SCOPED_TRACE(sPort);
        const std::string sId = MqttOutput::sensorId("lab/b1", hostName(), sensor.iPort);
        const std::string sTopic = "homeassistant/sensor/" + sId + "/config";
        ASSERT_TRUE(assistant.waitUntil(
            [&](const std::vector<std::string>& m) {
                return payloadsOf(m, sTopic).size() >= sensor.units.size();
            },
            5000));
        const std::vector<std::string> configs = payloadsOf(assistant.messages(), sTopic);
        ASSERT_EQ(configs.size(), sensor.units.size());
        for (std::size_t i = 0; i < configs.size(); ++i) {
            const JsonQuery fields = queryJson(sFilter, configs[i]);
            ASSERT_EQ(fields.iStatus, 0) << configs[i];
            EXPECT_EQ(fields.sOut, "[\"lab/b1/" + sPort + "\",\"{{ value_json.value }}\",\"" +
                                       sensor.units[i] +
                                       "\",\"lab/b1/status\",\"online\",\"offline\",\"" + sId +
                                       "\",\"" + sId.substr(0, sId.size() - sPort.size() - 1) +
                                       "\"]\n");
        }
    }
    // Kept by the broker for a Home Assistant that starts later.
    const MqttSubscriber later(broker, {"homeassistant/#"});
    ASSERT_TRUE(later.waitUntil(
        [](const std::vector<std::string>& m) { return m.size() >= 2; }, 5000));
    for (const std::string& sMessage : later.messages())
        EXPECT_EQ(sMessage.compare(0, 2, "1 "), 0) << sMessage;
}

}  // namespace
