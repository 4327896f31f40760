#ifndef TALLYVOLT_MQTTTRIAL_H
#define TALLYVOLT_MQTTTRIAL_H

#include <string>

#include "mqttsettings.h"

// The result of a first connection made only to see whether the broker
// takes the run: refused credentials and an untrusted certificate end the
// start-up, a broker that is not there does not.
struct MqttTrial {
    enum Outcome { CONNECTED, UNREACHABLE, REFUSED };
    Outcome outcome = UNREACHABLE;
    std::string sText;  // why, in German (code page 850), for the last two
};
MqttTrial tryBroker(const MqttLogin& login, int iTimeoutMs);

#endif
