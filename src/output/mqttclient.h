#ifndef TALLYVOLT_MQTTCLIENT_H
#define TALLYVOLT_MQTTCLIENT_H

#include <string>

#include "mqttsettings.h"

struct mosquitto;

// A retained message that only its newest version matters of.
struct MqttMessage {
    std::string sTopic;
    std::string sPayload;
    int iQos = 0;
};

// How long one turn of the library's loop waits for the socket: lines that
// come meanwhile wait at most this long before they go out.
constexpr int MQTT_POLL_MS = 20;
constexpr int MQTT_KEEPALIVE_S = 10;

// A client of the MQTT library with the login, the TLS settings and, when
// given, the last will; pUser is what its callbacks get. Null, with the
// reason in German in sWhy, when the library takes them not (a CA file it
// cannot read, say).
mosquitto* newMqttClient(const MqttLogin& login, const MqttMessage* pWill, void* pUser,
                         std::string& sWhy);

// Why the broker refused a login, in German (code page 850).
std::string refusalText(int iConnack);

#endif
