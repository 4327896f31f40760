/*
 * Makes a configured but not yet connected mosquitto client, and words a broker's refusal.
 * newMqttClient initialises the library, creates the client and takes it through setUp, which
 * stops at the first setting the library rejects and leaves the reason in sWhy. The caller owns
 * the client it gets and has to destroy it.
 */
#include "mqttclient.h"

#include <mutex>

#include <mosquitto.h>

#include "systemcas.h"

namespace {

void initLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

// The login, the TLS settings and (when given) the last will. False, with
// the reason, when the library takes them not.
bool setUp(mosquitto* pMosq, const MqttLogin& login, const MqttMessage* pWill, std::string& sWhy)
{
    const MqttTarget& target = login.target;
    mosquitto_int_option(pMosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    // Without a user name no login is set, even if there is a password. A null password sends the
    // user name alone.
    if (!target.sUser.empty() &&
        mosquitto_username_pw_set(pMosq, target.sUser.c_str(),
                                  login.bPassword ? login.sPassword.c_str() : nullptr) !=
            MOSQ_ERR_SUCCESS) {
        sWhy = "Benutzername oder Passwort nicht verwendbar";
        return false;
    }
    if (pWill &&
        mosquitto_will_set(pMosq, pWill->sTopic.c_str(), static_cast<int>(pWill->sPayload.size()),
                           pWill->sPayload.data(), pWill->iQos, true) != MOSQ_ERR_SUCCESS) {
        sWhy = "letzter Wille nicht verwendbar";
        return false;
    }
    if (!target.bTls)
        return true;
    if (!login.sCaFile.empty()) {
        if (mosquitto_tls_set(pMosq, login.sCaFile.c_str(), nullptr, nullptr, nullptr, nullptr) !=
            MOSQ_ERR_SUCCESS) {
            sWhy = "CA-Datei \"" + login.sCaFile + "\" nicht lesbar";
            return false;
        }
        return true;
    }
    mosquitto_int_option(pMosq, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
    if (!useSystemCas(pMosq, target.sHost)) {
        sWhy = "Zertifizierungsstellen des Systems nicht lesbar";
        return false;
    }
    return true;
}

}  // namespace

std::string refusalText(int iConnack)
{
    switch (iConnack) {
    case 4:
        return "Benutzer oder Passwort falsch";
    // The literal below is split after \x81 because the f that follows is a hex digit and would be
    // read into the escape.
    case 5:
        // What brokers answer to a wrong password as well. CP850: \x81 is
        // u-umlaut.
        return "nicht berechtigt; Benutzer und Passwort pr\x81" "fen";
    default:
        return mosquitto_connack_string(iConnack);
    }
}

mosquitto* newMqttClient(const MqttLogin& login, const MqttMessage* pWill, void* pUser,
                         std::string& sWhy)
{
    initLibrary();
    // The library accepts a null client id only with a clean session, hence the true.
    mosquitto* pMosq = mosquitto_new(nullptr, true, pUser);
    if (!pMosq) {
        sWhy = "kein Speicher";
        return nullptr;
    }
    if (!setUp(pMosq, login, pWill, sWhy)) {
        // The caller gets only null and the reason, so the half-configured client has to be freed
        // here.
        mosquitto_destroy(pMosq);
        return nullptr;
    }
    return pMosq;
}
