/*
 * Delivers lines and retained messages to the broker from one worker thread. send and update only
 * fill waiting and retained under the mutex; run opens the socket, turns the library's loop, takes
 * up the broker's answer and lets feed publish. Acknowledgements come back through onPublish to
 * published, which frees places in handed so that further lines can follow. A failure goes through
 * broken, which sets the time of the next attempt.
 */
#include "mqttlink.h"

#include <algorithm>
#include <chrono>

#include <mosquitto.h>

#include "clocks.h"

MqttLink::MqttLink(const MqttLogin& login, std::string sLineTopic, Presence presence, Say say,
                   std::size_t nMaxKept)
    : login(login),
      sLineTopic(std::move(sLineTopic)),
      presence(std::move(presence)),
      say(std::move(say)),
      nMaxKept(nMaxKept)
{
    std::string sWhy;
    // this-> picks the member, as the parameter of the same name has been moved from.
    const MqttMessage will{this->presence.sTopic, this->presence.sOffline, 1};
    pMosq = newMqttClient(login, &will, this, sWhy);
    if (pMosq) {
        mosquitto_connect_callback_set(pMosq, onConnect);
        mosquitto_disconnect_callback_set(pMosq, onDisconnect);
        mosquitto_publish_callback_set(pMosq, onPublish);
    } else {
        // Start-up has tried the same settings: not expected, but the run
        // goes on without the broker.
        this->say("MQTT: " + sWhy + ".");
    }
    // Started last, because run uses the client and its callbacks without the lock. It starts
    // without a client too and then ends at once, so that finish has a thread to join.
    thread = std::thread([this] { run(); });
}

MqttLink::~MqttLink()
{
    // A std::thread destroyed while still joinable would terminate the program.
    finish();
}

void MqttLink::send(std::string sLine, std::vector<MqttMessage> messages)
{
    // Carried out of the locked block so that say runs without the mutex, however long it takes.
    bool bSayDrop = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        waiting.push_back(std::move(sLine));
        // Lines already with the library count towards the limit but cannot be taken back. With
        // nMaxKept at 100 and 20 handed over, the 81st waiting line makes 101, and the oldest
        // waiting one goes.
        if (waiting.size() + nHanded > nMaxKept) {
            waiting.pop_front();
            ++nDropped;
            bSayDrop = !bDropSaid;
            bDropSaid = true;
        }
    }
    // update takes the same non-recursive mutex, so the block above must have ended.
    update(std::move(messages));
    if (bSayDrop) {
        // CP850: \x84 is a-umlaut.
        say("MQTT: " + std::to_string(nMaxKept) +
            " Zeilen warten auf den Broker; von nun an f\x84llt jeweils die \x84lteste weg.");
    }
}

void MqttLink::update(std::vector<MqttMessage> messages)
{
    std::lock_guard<std::mutex> lock(mutex);
    for (MqttMessage& message : messages) {
        Retained& slot = retained[message.sTopic];
        slot.sPayload = std::move(message.sPayload);
        slot.iQos = message.iQos;
        // nDirty counts topics, not messages: two updates of one topic before it goes out leave
        // the second payload and a count of 1.
        if (!slot.bDirty)
            ++nDirty;
        slot.bDirty = true;
    }
}

void MqttLink::finish()
{
    if (bFinished)
        return;
    bFinished = true;
    std::size_t nUnsent;
    bool bJoinable;
    {
        std::unique_lock<std::mutex> lock(mutex);
        bFinishing = true;
        // Without a connection this wait runs its full time, as no goodbye can be acknowledged.
        // With the second wait below, finish can take up to 2 x 3000 ms.
        changed.wait_for(lock, std::chrono::milliseconds(FINISH_WAIT_MS), [this] {
            return waiting.empty() && nHanded == 0 && bGoodbyeDone;
        });
        // A handed line without an acknowledgement counts as unsent, though the broker may have
        // it.
        nUnsent = waiting.size() + nHanded;
        bStop = true;
        changed.notify_all();
        // A thread held up in a name lookup is left behind: the run ends
        // without it.
        bJoinable = changed.wait_for(lock, std::chrono::milliseconds(FINISH_WAIT_MS),
                                     [this] { return bThreadDone; });
    }
    // The client may be destroyed only after the join, as run calls into it until then.
    if (bJoinable) {
        thread.join();
        if (pMosq)
            mosquitto_destroy(pMosq);
    } else {
        thread.detach();
    }
    if (nUnsent > 0) {
        say("MQTT: " + std::to_string(nUnsent) +
            " Zeilen konnten nicht mehr gesendet werden.");
    }
}

void MqttLink::run()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (bStop || !pMosq)
                break;
            if (!bSocket) {
                const Millis tNow = steadyClock();
                if (tNow < tNextTry) {
                    // Only bStop ends this sleep early; new lines do not, as they could not go out
                    // yet. The continue leads back to the test of bStop.
                    changed.wait_for(lock, std::chrono::milliseconds(tNextTry - tNow),
                                     [this] { return bStop; });
                    continue;
                }
            }
        }
        // Called without the mutex, so that a slow name lookup does not block send.
        if (!bSocket)
            attempt();
        if (!bSocket)
            continue;
        const int iRc = mosquitto_loop(pMosq, MQTT_POLL_MS, 1);
        // Taken up before the timeout test below, which reads bConnected: a login accepted in this
        // very turn must still count.
        if (bConnack) {
            bConnack = false;
            connected(iConnack);
        }
        // The timeout also covers a broker that takes the socket but never answers the login.
        if (iRc != MOSQ_ERR_SUCCESS ||
            (!bConnected && steadyClock() - tAttempt > CONNECT_WAIT_MS)) {
            broken();
            continue;
        }
        feed();
    }
    if (bConnected) {
        // A clean goodbye: the broker drops the last will, as the presence
        // topic already says offline.
        mosquitto_disconnect(pMosq);
        // At most 10 turns of 20 ms, about 200 ms of waiting, for the disconnect to be written.
        for (int i = 0; i < 10 && mosquitto_loop(pMosq, MQTT_POLL_MS, 1) == MOSQ_ERR_SUCCESS; ++i) {
        }
    }
    // Must stay the thread's last step: finish joins only after seeing bThreadDone, and the join
    // itself has no time limit.
    std::lock_guard<std::mutex> lock(mutex);
    bThreadDone = true;
    changed.notify_all();
}

void MqttLink::attempt()
{
    tAttempt = steadyClock();
    // tNextTry is 0 until broken has run, so the first attempt passes host and port, and later
    // ones reuse what the library stored.
    const int iRc = bEverConnected || tNextTry != 0
                        ? mosquitto_reconnect_async(pMosq)
                        : mosquitto_connect_async(pMosq, login.target.sHost.c_str(),
                                                  login.target.iPort, MQTT_KEEPALIVE_S);
    // Success means only that the connection is under way; bConnected waits for the broker's
    // answer.
    if (iRc == MOSQ_ERR_SUCCESS) {
        bSocket = true;
        return;
    }
    broken();
}

void MqttLink::broken()
{
    bSocket = false;
    bConnected = false;
    // Counted from the failure, not from the start of the attempt: broken at 10000, tried again
    // from 11000.
    tNextTry = steadyClock() + RETRY_MS;
    // Retained messages not yet written are lost with the connection; all
    // go again after the next one.
    retainedInFlight.clear();
    // handed is kept, as the library still holds those lines and published needs their ids after
    // the reconnection.
    topicsInFlight.clear();
    // Failed retries come through here too; bLost keeps an outage to one message until lineAcked
    // clears it.
    if (bLost)
        return;
    bLost = true;
    // CP850: \x84 is a-umlaut.
    const std::string sPlace = login.target.place();
    if (bEverConnected) {
        say("MQTT: Verbindung zu " + sPlace +
            " verloren; die Zeilen werden aufbewahrt und nachgesendet.");
    } else {
        say("MQTT: Broker " + sPlace +
            " nicht erreichbar; die Zeilen werden aufbewahrt, bis er da ist.");
    }
}

void MqttLink::connected(int iRc)
{
    if (iRc != 0) {
        if (!bRefusalSaid) {
            bRefusalSaid = true;
            say("MQTT: " + login.target.place() + " lehnt die Anmeldung ab (" + refusalText(iRc) +
                ").");
        }
        // bConnected stays false, so feed sends nothing and run gives the connection up by loop
        // error or timeout.
        return;
    }
    bRefusalSaid = false;
    // Has to be read before bEverConnected is set below, or the first connection would be reported
    // as a return.
    bWasThere = bEverConnected;
    bConnected = true;
    // The library sends the lines it had of the former connection again;
    // new ones follow them.
    bResending = !handed.empty();
    int iMid = 0;
    mosquitto_publish(pMosq, &iMid, presence.sTopic.c_str(),
                      static_cast<int>(presence.sOnline.size()), presence.sOnline.data(), 1, true);
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Counted anew from 0, as some slots may be dirty already: 5 topics, 2 of them dirty, must
        // give 5 and not 7.
        nDirty = 0;
        for (auto& entry : retained) {
            entry.second.bDirty = true;
            ++nDirty;
        }
        // The backlog lineAcked counts down: with 30 lines waiting and 20 handed, the 50th
        // acknowledgement brings the message, if the connection holds.
        nToResend = waiting.size() + handed.size();
    }
    // With no backlog no acknowledgement would trigger the message, so it is given now. lineAcked
    // locks the mutex itself, hence the call after the block.
    if (bLost && nToResend == 0)
        lineAcked();
    bEverConnected = true;
}

void MqttLink::feed()
{
    if (!bConnected)
        return;
    feedLines();
    feedRetained();
    goodbye();
}

void MqttLink::feedLines()
{
    // Nothing new goes out until all lines of the former connection are acknowledged, which keeps
    // the order.
    while (!bResending && handed.size() < WINDOW) {
        Handed line{{}, 0, false};
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (waiting.empty())
                return;
            line.sPayload = std::move(waiting.front());
            waiting.pop_front();
            // Raised under the same lock as the pop; otherwise finish could find both counts at
            // zero while this line is still on its way.
            ++nHanded;
        }
        // QoS 1: the library keeps the message until the broker has it,
        // through a reconnection too, whatever this call says about the
        // socket.
        const int iRc =
            mosquitto_publish(pMosq, &line.iMid, sLineTopic.c_str(),
                              static_cast<int>(line.sPayload.size()), line.sPayload.data(), 1,
                              false);
        if (iRc != MOSQ_ERR_SUCCESS && iRc != MOSQ_ERR_NO_CONN && iRc != MOSQ_ERR_CONN_LOST &&
            iRc != MOSQ_ERR_ERRNO) {
            // Never taken: the broker would never get it either.
            std::lock_guard<std::mutex> lock(mutex);
            --nHanded;
            ++nDropped;
            continue;
        }
        // Early enough: a QoS 1 acknowledgement is read only in mosquitto_loop, which this same
        // thread calls later.
        handed.push_back(std::move(line));
    }
}

void MqttLink::feedRetained()
{
    std::vector<MqttMessage> ready;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (nDirty == 0)
            return;
        for (auto& entry : retained) {
            Retained& slot = entry.second;
            // A topic stays dirty while an earlier version of it is in flight, so its newest
            // payload follows once that one is through.
            if (!slot.bDirty || topicsInFlight.count(entry.first) > 0)
                continue;
            slot.bDirty = false;
            --nDirty;
            ready.push_back(MqttMessage{entry.first, slot.sPayload, slot.iQos});
        }
    }
    for (const MqttMessage& message : ready) {
        int iMid = 0;
        // A QoS 0 message can be reported as published inside mosquitto_publish, before its id is
        // recorded. published then just notes the id, and the search below keeps it out of
        // retainedInFlight, where no later callback would remove it.
        earlyAcks.clear();
        bInPublish = true;
        const int iRc = mosquitto_publish(pMosq, &iMid, message.sTopic.c_str(),
                                          static_cast<int>(message.sPayload.size()),
                                          message.sPayload.data(), message.iQos, true);
        bInPublish = false;
        const bool bWritten =
            std::find(earlyAcks.begin(), earlyAcks.end(), iMid) != earlyAcks.end();
        if (iRc == MOSQ_ERR_SUCCESS && !bWritten) {
            retainedInFlight[iMid] = message.sTopic;
            topicsInFlight.insert(message.sTopic);
        }
    }
}

// The goodbye goes once every line and the newest retained messages have.
void MqttLink::goodbye()
{
    bool bDue;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // An iGoodbyeMid of 0 or more means the goodbye is already with the library. A failed
        // publish puts it back to -1, so the next feed tries again.
        bDue = bFinishing && iGoodbyeMid < 0 && waiting.empty() && handed.empty() &&
               nDirty == 0 && topicsInFlight.empty();
    }
    if (!bDue)
        return;
    if (mosquitto_publish(pMosq, &iGoodbyeMid, presence.sTopic.c_str(),
                          static_cast<int>(presence.sOffline.size()), presence.sOffline.data(), 1,
                          true) != MOSQ_ERR_SUCCESS)
        iGoodbyeMid = -1;
}

void MqttLink::published(int iMid)
{
    if (bInPublish) {
        earlyAcks.push_back(iMid);
        return;
    }
    if (iMid == iGoodbyeMid) {
        std::lock_guard<std::mutex> lock(mutex);
        bGoodbyeDone = true;
        changed.notify_all();
        return;
    }
    const auto itRetained = retainedInFlight.find(iMid);
    if (itRetained != retainedInFlight.end()) {
        topicsInFlight.erase(itRetained->second);
        retainedInFlight.erase(itRetained);
        return;
    }
    for (Handed& line : handed) {
        if (line.iMid == iMid) {
            line.bAcked = true;
            break;
        }
    }
    // Lines leave only from the front. With ids 7, 8 and 9 handed, an answer for 8 merely marks
    // it; the one for 7 then removes both.
    while (!handed.empty() && handed.front().bAcked) {
        handed.pop_front();
        {
            std::lock_guard<std::mutex> lock(mutex);
            --nHanded;
            changed.notify_all();
        }
        lineAcked();
    }
    if (handed.empty())
        bResending = false;
}

// Counts the lines that waited through an outage; the last of them says
// the broker is back.
void MqttLink::lineAcked()
{
    if (!bLost)
        return;
    // Zero on entry is the call from connected without a backlog, which goes straight to the
    // message.
    if (nToResend > 0) {
        --nToResend;
        ++nResent;
        if (nToResend > 0)
            return;
    }
    bLost = false;
    std::size_t nDroppedNow;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Read and cleared in one locked step, so that a drop send counts meanwhile goes into the
        // next report.
        nDroppedNow = nDropped;
        nDropped = 0;
        bDropSaid = false;
    }
    // CP850: \x84 is a-umlaut.
    // A broker that was not there at the start has not come "back".
    std::string sText = "MQTT: Verbindung zu " + login.target.place() +
                        (bWasThere ? " wieder da, " : " steht, ") + std::to_string(nResent) +
                        " Zeilen nachgesendet";
    if (nDroppedNow > 0)
        sText += ", " + std::to_string(nDroppedNow) + " \x84ltere verworfen";
    say(sText + ".");
    // Reset only here: if the connection breaks again amid the backlog, the count runs on and one
    // message covers both outages.
    nResent = 0;
}

// The library calls back holding locks of its own, which its publish takes
// in another order: the answer is taken up once its loop has returned.
void MqttLink::onConnect(mosquitto*, void* pSelf, int iRc)
{
    MqttLink& link = *static_cast<MqttLink*>(pSelf);
    link.bConnack = true;
    link.iConnack = iRc;
}

void MqttLink::onDisconnect(mosquitto*, void* pSelf, int)
{
    MqttLink& link = *static_cast<MqttLink*>(pSelf);
    // An answer not yet taken up is void once the connection is gone.
    link.bConnack = false;
    link.bConnected = false;
}

void MqttLink::onPublish(mosquitto*, void* pSelf, int iMid)
{
    // Runs on the link's thread, inside a library call made there, so published can use handed and
    // the in-flight records without the lock.
    static_cast<MqttLink*>(pSelf)->published(iMid);
}
