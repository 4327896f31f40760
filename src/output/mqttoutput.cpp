/*
 * Turns each data line into MQTT messages and hands them to one link. line() collects retained
 * messages, a reading and at times a sensor configuration for each meter, and passes them on
 * together with the line itself. The map by port remembers what each topic last got and which
 * reading is being held back; the destructor sends those held readings under the last line's time.
 * Reading topics, sensor ids and configurations are all derived from prefix, host and port, so the
 * configuration names the very topic the readings use.
 */
#include "mqttoutput.h"

#include <vector>

#include "consoletext.h"
#include "hostname.h"
#include "isotime.h"
#include "jsonline.h"

namespace {

// Both the link's presence and the sensor configuration use these words. They must stay the same
// in both, or Home Assistant could not match the status topic's text.
const char ONLINE[] = "online";
const char OFFLINE[] = "offline";

std::string portName(int iPort)
{
    return "COM" + std::to_string(iPort);
}

// A UTF-8 text as a JSON string.
std::string quoted(const std::string& sText)
{
    // Escapes the quote and the backslash and copies other bytes unchanged, so callers must not
    // pass control characters, which JSON forbids inside a string.
    std::string sOut = "\"";
    for (const char c : sText) {
        if (c == '"' || c == '\\')
            sOut += '\\';
        sOut += c;
    }
    return sOut + '"';
}

// The meter's unit as Home Assistant writes it: its own signs for micro
// and Ohm, which code page 850 spells out.
std::string assistantUnit(const char* pUnit)
{
    std::string sUnit = cp850ToUtf8(pUnit);
    // "my" counts only at the start, "Ohm" anywhere: "myA" becomes the micro sign and "A", "kOhm"
    // becomes "k" and the Omega.
    if (sUnit.compare(0, 2, "my") == 0)
        sUnit.replace(0, 2, "\xC2\xB5");
    const std::size_t iOhm = sUnit.find("Ohm");
    if (iOhm != std::string::npos)
        sUnit.replace(iOhm, 3, "\xCE\xA9");
    return sUnit;
}

// The bench as one device of Home Assistant, its meters the sensors in it:
// an id of letters, digits, '_' and '-' only, as discovery topics need.
std::string deviceId(const std::string& sPrefix, const std::string& sHost)
{
    // With prefix "lab/bench1" on host "pi.local" this ends as "tallyvolt_pi_local_lab_bench1".
    std::string sId = "tallyvolt_" + sHost + "_" + sPrefix;
    for (char& c : sId) {
        const bool bTaken = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                            (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!bTaken)
            c = '_';
    }
    return sId;
}

}  // namespace

// The link's callback keeps a reference to console, so console must outlive this object. Members
// are built in the order the class declares them, with link last and therefore destroyed first.
MqttOutput::MqttOutput(const MqttSettings& settings, bool bJson, ConsoleWriter& console)
    : settings(settings),
      bJson(bJson),
      sHost(hostName()),
      link(settings.login, settings.login.target.sPrefix + "/line",
           MqttLink::Presence{settings.login.target.sPrefix + "/status", ONLINE, OFFLINE},
           [&console](const std::string& sText) { console.message(sText); })
{
}

MqttOutput::~MqttOutput()
{
    // This body runs before link is destroyed, so the held readings still reach it.
    std::vector<MqttMessage> held;
    for (const auto& entry : published) {
        if (entry.second.bHeld)
            held.push_back(readingMessage(sLastTime, entry.second.held));
    }
    link.update(std::move(held));
}

MqttMessage MqttOutput::readingMessage(const std::string& sTime, const Meter& meter) const
{
    return MqttMessage{settings.login.target.sPrefix + "/" + portName(meter.getPort()),
                       asciiJson(jsonReading(sTime, meter)), 0};
}

void MqttOutput::line(const DataLine& line)
{
    const std::string& sPrefix = settings.login.target.sPrefix;
    std::vector<MqttMessage> retained;
    // Set before the loop because the readings below carry it, and kept for those the destructor
    // sends.
    sLastTime = isoLocalTime(Milliseconds{line.tWall});
    for (MeterIter it = line.first; it != line.end; ++it) {
        const Meter& meter = **it;
        const int iPort = meter.getPort();
        // A port seen for the first time gets a fresh entry with bSent false, so its first reading
        // goes out at once. After a reading sent at 5000 ms, one at 5900 is held and one at 6000
        // goes out.
        Published& shown = published[iPort];
        // A new unit goes out at once, beside its sensor's new configuration.
        if (!shown.bSent || line.tElapsed - shown.tSent >= READING_SPACING_MS ||
            shown.sSentUnit != meter.unit()) {
            retained.push_back(readingMessage(sLastTime, meter));
            shown.bSent = true;
            shown.tSent = line.tElapsed;
            shown.sSentUnit = meter.unit();
            // Without this the destructor would send an older reading over the one just sent.
            shown.bHeld = false;
        } else {
            // Overwrites a reading held earlier: only the newest is worth sending at the end.
            shown.bHeld = true;
            shown.held = meter;
        }
        // Home Assistant shows a sensor in one unit: a new range or function
        // of the meter is a new configuration.
        if (!settings.bDiscovery || (shown.bConfigured && shown.sUnit == meter.unit()))
            continue;
        // A flag of its own, since sUnit starts empty: a meter without a unit would otherwise look
        // configured before its first configuration went out.
        shown.bConfigured = true;
        shown.sUnit = meter.unit();
        retained.push_back(MqttMessage{std::string(DISCOVERY_PREFIX) + "/sensor/" +
                                           sensorId(sPrefix, sHost, iPort) + "/config",
                                       asciiJson(discoveryConfig(sPrefix, sHost, iPort,
                                                                 meter.unit())),
                                       1});
    }
    link.send(bJson ? line.sText
                    : asciiJson(jsonLine(line.iNumber, Milliseconds{line.tWall},
                                         Milliseconds{line.tElapsed}, line.first, line.end)),
              std::move(retained));
}

std::string MqttOutput::sensorId(const std::string& sPrefix, const std::string& sHost, int iPort)
{
    return deviceId(sPrefix, sHost) + "_" + portName(iPort);
}

std::string MqttOutput::discoveryConfig(const std::string& sPrefix, const std::string& sHost,
                                        int iPort, const char* pUnit)
{
    // Must be the same text as the topic in readingMessage, or the sensor would listen where
    // nothing arrives.
    const std::string sState = quoted(sPrefix + "/" + portName(iPort));
    std::string sConfig = "{\"name\":" + quoted(portName(iPort)) +
                          ",\"unique_id\":" + quoted(sensorId(sPrefix, sHost, iPort)) +
                          ",\"state_topic\":" + sState +
                          ",\"value_template\":\"{{ value_json.value }}\"" +
                          ",\"json_attributes_topic\":" + sState;
    // A meter without a unit gets no such key at all, rather than an empty one.
    if (*pUnit != '\0')
        sConfig += ",\"unit_of_measurement\":" + quoted(assistantUnit(pUnit));
    sConfig += ",\"availability_topic\":" + quoted(sPrefix + "/status") +
               ",\"payload_available\":\"" + ONLINE + "\",\"payload_not_available\":\"" +
               OFFLINE + "\",\"device\":{\"identifiers\":[" + quoted(deviceId(sPrefix, sHost)) +
               "],\"name\":" + quoted("tallyvolt " + sPrefix) + "}}";
    return sConfig;
}
