#ifndef TALLYVOLT_MQTTLINK_H
#define TALLYVOLT_MQTTLINK_H

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "mqttclient.h"

// The connection to the broker, on a thread of its own, so that a broker
// that is slow or away holds up no meter and no line. Lines are kept, in
// order, until the broker has acknowledged them; while it is away they wait
// here (at most MAX_KEPT; beyond that the oldest are dropped and counted)
// and follow when it is back. A retained message replaces a version of its
// topic that has not gone out yet, and every retained topic is sent again
// after a reconnection, as a broker that restarted may have lost it.
//
// With each connection the link sends sOnline on its presence topic
// (retained), leaves sOffline there as its last will, and sends sOffline
// itself at the end.
class MqttLink {
public:
    static constexpr std::size_t MAX_KEPT = 100000;
    // Lines handed to the library and not yet acknowledged.
    static constexpr std::size_t WINDOW = 20;
    // How long the end of a run waits for kept lines to go out.
    static constexpr int FINISH_WAIT_MS = 3000;
    static constexpr int RETRY_MS = 1000;
    // A connection not taken within this time is tried anew.
    static constexpr int CONNECT_WAIT_MS = 5000;

    struct Presence {
        std::string sTopic;
        std::string sOnline;
        std::string sOffline;
    };
    // What the link tells the user, on the error stream: called from the
    // link's thread.
    using Say = std::function<void(const std::string&)>;

    // nMaxKept: the lines kept at most, MAX_KEPT but where a test wants
    // to see the oldest dropped.
    MqttLink(const MqttLogin& login, std::string sLineTopic, Presence presence, Say say,
             std::size_t nMaxKept = MAX_KEPT);
    // finish() if not done.
    ~MqttLink();
    MqttLink(const MqttLink&) = delete;
    MqttLink& operator=(const MqttLink&) = delete;

    // One line (QoS 1, in order) and the retained messages of the same
    // moment. Never waits for the network.
    void send(std::string sLine, std::vector<MqttMessage> retained);
    // Retained messages alone.
    void update(std::vector<MqttMessage> retained);
    // Sends what is kept for at most FINISH_WAIT_MS, says how many lines
    // did not go out, and ends the connection and its thread.
    void finish();

private:
    struct Handed {
        std::string sPayload;
        int iMid;
        bool bAcked;
    };
    struct Retained {
        std::string sPayload;
        int iQos = 0;
        bool bDirty = false;
    };

    void run();
    void attempt();
    void feed();
    void feedLines();
    void feedRetained();
    void connected(int iRc);
    void broken();
    void published(int iMid);
    void lineAcked();
    void goodbye();

    static void onConnect(mosquitto* pMosq, void* pSelf, int iRc);
    static void onDisconnect(mosquitto* pMosq, void* pSelf, int iRc);
    static void onPublish(mosquitto* pMosq, void* pSelf, int iMid);

    const MqttLogin login;
    const std::string sLineTopic;
    const Presence presence;
    const Say say;
    const std::size_t nMaxKept;
    mosquitto* pMosq = nullptr;

    // Shared with the thread that sends.
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> waiting;
    std::map<std::string, Retained> retained;
    std::size_t nDirty = 0;
    std::size_t nHanded = 0;     // handed.size(), for the sender's count
    std::size_t nDropped = 0;    // lines dropped since it was last said
    bool bDropSaid = false;
    bool bFinishing = false;     // the goodbye is waiting to go out
    bool bGoodbyeDone = false;
    bool bStop = false;
    bool bThreadDone = false;
    bool bFinished = false;

    // The link's thread alone.
    std::deque<Handed> handed;
    std::map<int, std::string> retainedInFlight;  // mid -> topic
    std::set<std::string> topicsInFlight;
    std::vector<int> earlyAcks;  // QoS 0 written inside mosquitto_publish
    bool bInPublish = false;
    bool bSocket = false;
    bool bConnected = false;
    bool bConnack = false;    // the broker answered the connection: iConnack
    int iConnack = 0;
    bool bEverConnected = false;
    bool bWasThere = false;   // connected before the connection now
    bool bResending = false;  // lines of a former connection go out first
    bool bLost = false;       // the loss (or the absence at the start) is said
    bool bRefusalSaid = false;
    std::size_t nToResend = 0;
    std::size_t nResent = 0;
    int iGoodbyeMid = -1;
    long long tAttempt = 0;
    long long tNextTry = 0;

    std::thread thread;
};

#endif
