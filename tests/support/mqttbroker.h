#ifndef TALLYVOLT_TEST_MQTTBROKER_H
#define TALLYVOLT_TEST_MQTTBROKER_H

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "testfiles.h"

// Whether mosquitto, its clients and the openssl program are installed;
// if not, sWhy says what is missing.
bool mqttToolsAvailable(std::string& sWhy);

// A mosquitto of the test's own on a free port of 127.0.0.1 only, with a
// configuration made for it in a folder of its own. It keeps sessions and
// retained messages across stop() and start(), as a broker that is
// restarted does. Stopped when the object goes; should the test die
// without its destructors, the broker ends with it.
class MqttBroker {
public:
    struct Options {
        // Only the user "bench" with the password "right" may log in.
        bool bPasswordFile = false;
        // TLS with a certificate for 127.0.0.1 from a CA made for the test.
        bool bTls = false;
        // Started later, by start().
        bool bStarted = true;
    };
    static constexpr const char* USER = "bench";
    static constexpr const char* PASSWORD = "right";

    explicit MqttBroker(const Options& options);
    MqttBroker() : MqttBroker(Options()) {}
    ~MqttBroker();
    MqttBroker(const MqttBroker&) = delete;
    MqttBroker& operator=(const MqttBroker&) = delete;

    int port() const { return iPort; }
    // mqtt://127.0.0.1:PORT/sPrefix, or mqtts://..., with USER@ when a
    // password file is asked for.
    std::string url(const std::string& sPrefix) const;
    // The CA that signed the broker's certificate, and one that did not.
    std::string caFile() const { return dir.file("ca.crt"); }
    std::string otherCaFile() const { return dir.file("other-ca.crt"); }
    // Runs the broker and waits until it takes connections; throws
    // std::runtime_error when it does not.
    void start();
    // Ends the broker with SIGTERM, as a service stop does (it writes its
    // sessions to disk), and waits for it.
    void stop();
    // What the broker logged.
    std::string log() const;

private:
    Options options;
    TempDir dir;
    int iPort = 0;
    pid_t pid = -1;
};

// mosquitto_sub on the broker with a session that outlives a restart of
// the broker (QoS 1, a client id of its own), so that it gets what was
// published while it was away. Each message is one entry "R TOPIC
// PAYLOAD", R 1 for a retained message, 0 otherwise. Ready once
// constructed: it has subscribed.
class MqttSubscriber {
public:
    MqttSubscriber(const MqttBroker& broker, const std::vector<std::string>& topics);
    ~MqttSubscriber();
    MqttSubscriber(const MqttSubscriber&) = delete;
    MqttSubscriber& operator=(const MqttSubscriber&) = delete;

    // The messages so far, those of the subscriber's own readiness check
    // left out.
    std::vector<std::string> messages() const;
    // Waits until done(messages()) holds, at most timeoutMs.
    bool waitUntil(const std::function<bool(const std::vector<std::string>&)>& done,
                   int timeoutMs) const;

private:
    TempDir dir;
    pid_t pid = -1;
};

// The payloads of the messages of one topic, in the order received.
std::vector<std::string> payloadsOf(const std::vector<std::string>& messages,
                                    const std::string& sTopic);
// The retained flag of the last message of sTopic; false when there is none.
bool lastRetained(const std::vector<std::string>& messages, const std::string& sTopic);
// The "n" of each JSON line among payloads, in their order.
std::vector<long> lineNumbers(const std::vector<std::string>& payloads);

#endif
