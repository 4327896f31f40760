#ifndef TALLYVOLT_MQTTOUTPUT_H
#define TALLYVOLT_MQTTOUTPUT_H

#include <map>
#include <string>

#include "consolewriter.h"
#include "lineoutput.h"
#include "mqttlink.h"
#include "mqttsettings.h"

// The lines for other machines, through an MQTT broker. Below the prefix:
//   status  "online" while the run is connected, "offline" after it and as
//           its last will (retained)
//   line    every data line as its JSON object, QoS 1, in the log's order
//   COM3    each meter's newest reading as a JSON object (retained)
// and with discovery, for Home Assistant, a sensor for each meter under
// homeassistant/sensor/<id>/config (retained), sent again when the meter's
// unit changes.
class MqttOutput : public LineOutput {
public:
    static constexpr const char* DISCOVERY_PREFIX = "homeassistant";

    // bJson: the run's lines are JSON already and go out as they are.
    // Messages about the broker go to the console's error stream.
    MqttOutput(const MqttSettings& settings, bool bJson, ConsoleWriter& console);

    void header(const std::string&) override {}
    void line(const DataLine& line) override;

    // Home Assistant's configuration of a meter's sensor, in UTF-8.
    static std::string discoveryConfig(const std::string& sPrefix, const std::string& sHost,
                                       int iPort, const char* pUnit);
    // The id of a meter's sensor: host, prefix and port, in the letters
    // Home Assistant takes.
    static std::string sensorId(const std::string& sPrefix, const std::string& sHost, int iPort);

private:
    const MqttSettings settings;
    const bool bJson;
    const std::string sHost;
    // The unit each meter's sensor was last configured with.
    std::map<int, std::string> configured;
    MqttLink link;
};

#endif
