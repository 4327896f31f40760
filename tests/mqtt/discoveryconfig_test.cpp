// Home Assistant's configuration of a meter's sensor: its id, and the
// unit in the signs Home Assistant uses.

#include <gtest/gtest.h>

#include <string>

#include "mqttoutput.h"

namespace {

TEST(DiscoveryConfig, NamesTheMetersTopicsAndUnit)
{
    const std::string sConfig = MqttOutput::discoveryConfig("lab/b1", "bench", 3, "mV");
    EXPECT_EQ(sConfig,
              "{\"name\":\"COM3\",\"unique_id\":\"tallyvolt_bench_lab_b1_COM3\","
              "\"state_topic\":\"lab/b1/COM3\",\"value_template\":\"{{ value_json.value }}\","
              "\"json_attributes_topic\":\"lab/b1/COM3\",\"unit_of_measurement\":\"mV\","
              "\"availability_topic\":\"lab/b1/status\",\"payload_available\":\"online\","
              "\"payload_not_available\":\"offline\",\"device\":{\"identifiers\":"
              "[\"tallyvolt_bench_lab_b1\"],\"name\":\"tallyvolt lab/b1\"}}");
}

TEST(DiscoveryConfig, UnitsInHomeAssistantsSigns)
{
    const struct {
        const char* pUnit;
        const char* pShown;  // UTF-8; empty: no unit in the configuration
    } cases[] = {
        {"V", "V"},
        {"myA", "\xC2\xB5" "A"},
        {"kOhm", "k\xCE\xA9"},
        {"Ohm", "\xCE\xA9"},
        {"\xF8" "C", "\xC2\xB0" "C"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pUnit);
        const std::string sConfig = MqttOutput::discoveryConfig("p", "h", 5, c.pUnit);
        const std::size_t iUnit = sConfig.find("\"unit_of_measurement\":");
        if (*c.pShown == '\0') {
            EXPECT_EQ(iUnit, std::string::npos) << sConfig;
            continue;
        }
        EXPECT_EQ(sConfig.find(std::string("\"unit_of_measurement\":\"") + c.pShown + "\""), iUnit)
            << sConfig;
    }
}

TEST(DiscoveryConfig, IdsOnlyOfLettersHomeAssistantTakes)
{
    EXPECT_EQ(MqttOutput::sensorId("lab/bench 1", "pc.example", 12),
              "tallyvolt_pc_example_lab_bench_1_COM12");
    EXPECT_EQ(MqttOutput::sensorId("x-y", "", 3), "tallyvolt__x-y_COM3");
}

}  // namespace
