#ifndef TALLYVOLT_BROKERCHECK_H
#define TALLYVOLT_BROKERCHECK_H

#include "runsettings.h"

// With --mqtt: takes the password from TALLYVOLT_MQTT_PASSWORD and
// connects once to see whether the broker takes the run, before the log
// file is emptied. A login the broker refuses, a certificate that does not
// verify or a CA file that cannot be read end the start-up (AppTextError);
// a broker that is not there ends nothing, the run connects when it can.
void checkBroker(RunSettings& settings);

#endif
