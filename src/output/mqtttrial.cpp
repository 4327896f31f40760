/*
 * Makes one connection to the broker on the calling thread and sorts the result into connected,
 * refused or unreachable. The library's callbacks write the broker's answer and the last logged
 * error into a local state, while the loop in tryBroker drives the client until an answer, an
 * error or the timeout. The answer is judged before the loop's error code.
 */
#include "mqtttrial.h"

#include <mosquitto.h>

#include "clocks.h"
#include "mqttclient.h"

namespace {

// Lives on the stack of tryBroker, and the callbacks reach it by pointer, so the client must be
// destroyed before that function returns.
struct TrialState {
    bool bAnswered = false;
    // Means something only once bAnswered is set; 0 is the broker's acceptance.
    int iConnack = -1;
    // The last error the library logged: the TLS library's words for a
    // certificate it did not trust.
    std::string sLogged;
};

}  // namespace

MqttTrial tryBroker(const MqttLogin& login, int iTimeoutMs)
{
    MqttTrial trial;
    TrialState state;
    std::string sWhy;
    mosquitto* pMosq = newMqttClient(login, nullptr, &state, sWhy);
    if (!pMosq) {
        trial.outcome = MqttTrial::REFUSED;
        trial.sText = "MQTT: " + sWhy + ".";
        return trial;
    }
    mosquitto_log_callback_set(pMosq, [](mosquitto*, void* pState, int iLevel, const char* pText) {
        if (iLevel == MOSQ_LOG_ERR)
            static_cast<TrialState*>(pState)->sLogged = pText;
    });
    mosquitto_connect_callback_set(pMosq, [](mosquitto*, void* pState, int iRc) {
        static_cast<TrialState*>(pState)->bAnswered = true;
        static_cast<TrialState*>(pState)->iConnack = iRc;
    });
    int iRc = mosquitto_connect_async(pMosq, login.target.sHost.c_str(), login.target.iPort,
                                      MQTT_KEEPALIVE_S);
    const Millis tEnd = steadyClock() + iTimeoutMs;
    // The time is checked between polls, so the wait can run over by about one poll.
    while (iRc == MOSQ_ERR_SUCCESS && !state.bAnswered && steadyClock() < tEnd)
        iRc = mosquitto_loop(pMosq, MQTT_POLL_MS, 1);
    const std::string sPlace = login.target.place();
    // Tested before iRc, because a broker may close the connection right after refusing, which
    // leaves an error code as well.
    if (state.bAnswered && state.iConnack == 0) {
        trial.outcome = MqttTrial::CONNECTED;
        mosquitto_disconnect(pMosq);
        // One more turn of the loop lets the disconnect go out before the client is destroyed.
        mosquitto_loop(pMosq, MQTT_POLL_MS, 1);
    } else if (state.bAnswered) {
        trial.outcome = MqttTrial::REFUSED;
        trial.sText = "MQTT: " + sPlace + " lehnt die Anmeldung ab (" +
                      refusalText(state.iConnack) + ").";
    } else if (iRc == MOSQ_ERR_TLS) {
        // A broker whose TLS fails now fails every time: a certificate that
        // does not verify, or no TLS on that port. CP850: \x81 is u-umlaut.
        trial.outcome = MqttTrial::REFUSED;
        const bool bUntrusted = state.sLogged.find("certificate verify failed") != std::string::npos;
        trial.sText = "MQTT: " +
                      (bUntrusted ? "Zertifikat von " + sPlace + " nicht vertrauensw\x81rdig"
                                  : "TLS-Verbindung zu " + sPlace + " gescheitert") +
                      (state.sLogged.empty() ? "" : " (" + state.sLogged + ")") + ".";
    } else {
        // The outcome keeps its default, UNREACHABLE. A success code here means that the time ran
        // out.
        trial.sText = iRc == MOSQ_ERR_SUCCESS ? "keine Antwort" : mosquitto_strerror(iRc);
    }
    mosquitto_destroy(pMosq);
    return trial;
}
