#ifndef TALLYVOLT_MQTTURL_H
#define TALLYVOLT_MQTTURL_H

#include <string>

// Where --mqtt publishes: mqtt://[USER@]HOST[:PORT]/PREFIX, or mqtts://
// for TLS. The prefix is the first levels of every topic the run
// publishes ("lab/bench1" gives "lab/bench1/line").
struct MqttTarget {
    bool bTls = false;
    std::string sUser;  // empty: the broker is asked without a login
    std::string sHost;  // empty: no --mqtt
    int iPort = 0;
    std::string sPrefix;

    // "host:1883", as messages name the broker.
    std::string place() const;
};

// Reads sUrl into target. False for a word that is no such URL, with the
// reason in German (code page 850) in sReason: an unknown scheme, no host,
// a bad port, a password in the URL, no prefix, or a prefix with '#', '+'
// or an empty level.
bool parseMqttUrl(const std::string& sUrl, MqttTarget& target, std::string& sReason);

#endif
