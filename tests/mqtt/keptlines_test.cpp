// The lines kept while the broker is away have a limit: beyond it the
// oldest go, which is said once when it starts and counted when the broker
// is there; the rest follow in order. The link alone, with a small limit,
// against a mosquitto of the test's own.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "clocks.h"
#include "mqttbroker.h"
#include "mqttlink.h"

namespace {

TEST(MqttKeptLines, OldestDroppedWhileTheBrokerIsAway)
{
    std::string sWhy;
    if (!mqttToolsAvailable(sWhy))
        GTEST_SKIP() << sWhy;
    MqttBroker broker;
    const MqttSubscriber subscriber(broker, {"lab/line"});
    broker.stop();

    MqttLogin login;
    ASSERT_TRUE(parseMqttUrl(broker.url("lab"), login.target, sWhy)) << sWhy;
    std::mutex mutex;
    std::vector<std::string> said;
    const auto saidNow = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return said;
    };
    MqttLink link(login, "lab/line", {"lab/status", "online", "offline"},
                  [&](const std::string& sText) {
                      std::lock_guard<std::mutex> lock(mutex);
                      said.push_back(sText);
                  },
                  10);
    for (int i = 1; i <= 15; ++i)
        link.send("{\"n\":" + std::to_string(i) + ",\"meters\":[]}", {});
    broker.start();

    const std::string sBack = "MQTT: Verbindung zu " + login.target.place() +
                              " steht, 10 Zeilen nachgesendet, 5 \x84ltere verworfen.";
    const Millis tEnd = steadyClock() + 10000;
    while (saidNow().size() < 3 && steadyClock() < tEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(subscriber.waitUntil(
        [](const std::vector<std::string>& m) { return payloadsOf(m, "lab/line").size() >= 10; },
        5000));
    link.finish();
    EXPECT_EQ(lineNumbers(payloadsOf(subscriber.messages(), "lab/line")),
              (std::vector<long>{6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    // The broker's absence (said by the link's thread) and the limit (said
    // by the sender) in either order, then the return.
    const std::vector<std::string> texts = saidNow();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts.back(), sBack);
    EXPECT_EQ(std::count(texts.begin(), texts.end(),
                         "MQTT: 10 Zeilen warten auf den Broker; von nun an f\x84llt jeweils "
                         "die \x84lteste weg."),
              1);
}

}  // namespace
