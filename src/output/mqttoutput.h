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
//   COM3    each meter's newest reading as a JSON object (retained), at
//           most once a second and at the end
// and with discovery, for Home Assistant, a sensor for each meter under
// homeassistant/sensor/<id>/config (retained), sent again when the meter's
// unit changes.
class MqttOutput : public LineOutput {
public:
    static constexpr const char* DISCOVERY_PREFIX = "homeassistant";

    // Every line goes out on its own topic; a dashboard has no use for a
    // meter's value many times a second, which at the line's limit would
    // cost more than the lines do.
    static constexpr long long READING_SPACING_MS = 1000;

    // bJson: the run's lines are JSON already and go out as they are.
    // Messages about the broker go to the console's error stream.
    MqttOutput(const MqttSettings& settings, bool bJson, ConsoleWriter& console);
    // The readings held back by the spacing go out, then the kept lines
    // for a few seconds at most.
    ~MqttOutput() override;

    void header(const std::string&) override {}
    void line(const DataLine& line) override;

    // Home Assistant's configuration of a meter's sensor, in UTF-8.
    static std::string discoveryConfig(const std::string& sPrefix, const std::string& sHost,
                                       int iPort, const char* pUnit);
    // The id of a meter's sensor: host, prefix and port, in the letters
    // Home Assistant takes.
    static std::string sensorId(const std::string& sPrefix, const std::string& sHost, int iPort);

private:
    // A meter as its topic and its sensor last got it, by port.
    struct Published {
        bool bSent = false;
        long long tSent = 0;   // the line's moment, since the start
        std::string sSentUnit;
        bool bHeld = false;    // a newer reading waits for the spacing
        Meter held;            // that reading, as the last line showed it
        bool bConfigured = false;
        std::string sUnit;     // of the sensor's configuration
    };

    MqttMessage readingMessage(const std::string& sTime, const Meter& meter) const;

    const MqttSettings settings;
    const bool bJson;
    const std::string sHost;
    std::map<int, Published> published;
    std::string sLastTime;
    MqttLink link;
};

#endif
