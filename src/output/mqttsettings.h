#ifndef TALLYVOLT_MQTTSETTINGS_H
#define TALLYVOLT_MQTTSETTINGS_H

#include <string>

#include "mqtturl.h"

// What the run logs in to the broker with.
struct MqttLogin {
    MqttTarget target;
    bool bPassword = false;
    std::string sPassword;  // from TALLYVOLT_MQTT_PASSWORD, never the command line
    std::string sCaFile;    // --mqtt-ca; empty: the system's authorities
};

// --mqtt and the options that go with it.
struct MqttSettings {
    MqttLogin login;  // no host: no --mqtt
    bool bDiscovery = false;

    bool wanted() const { return !login.target.sHost.empty(); }
};

#endif
