#include "brokercheck.h"

#include <cstdlib>

#include "apperror.h"
#include "mqtttrial.h"

namespace {

// Long enough for a TLS handshake with a broker across the network; a
// broker that has not answered by then is one that is not there.
const int TRIAL_MS = 3000;

}  // namespace

void checkBroker(RunSettings& settings)
{
    MqttLogin& login = settings.mqtt.login;
    if (!settings.mqtt.wanted())
        return;
    if (const char* pPassword = std::getenv("TALLYVOLT_MQTT_PASSWORD")) {
        if (login.target.sUser.empty()) {
            throw AppTextError("MQTT: TALLYVOLT_MQTT_PASSWORD ist gesetzt, aber die URL nennt "
                               "keinen Benutzer (mqtt://BENUTZER@HOST/...).");
        }
        login.bPassword = true;
        login.sPassword = pPassword;
    }
    const MqttTrial trial = tryBroker(login, TRIAL_MS);
    if (trial.outcome == MqttTrial::REFUSED)
        throw AppTextError(trial.sText);
}
