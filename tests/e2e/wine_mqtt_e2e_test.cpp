// The Windows program under Wine publishing to a mosquitto of the test's
// own on 127.0.0.1, through the TLS library it carries in itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "mqttbroker.h"
#include "textparts.h"
#include "winee2efixture.h"

namespace {

using WineMqttE2e = WineE2eTest;

// The lines at the broker are those of the log, the state goes online and
// then offline, over TLS with the test's own authority.
TEST_F(WineMqttE2e, PublishesTheLogsLinesOverTls)
{
    std::string sWhy;
    if (!mqttToolsAvailable(sWhy))
        GTEST_SKIP() << sWhy;
    MqttBroker broker(MqttBroker::Options{false, true, true});
    const MqttSubscriber subscriber(broker, {"bench/#"});
    std::filesystem::copy_file(broker.caFile(), work.path() + "/ca.crt");
    startMeters({"--rate", "10", "--meter", "5=1.234,V,DC"});
    auto console = run({"--mqtt", broker.url("bench"), "--mqtt-ca", "ca.crt", "--json", "-i", "0",
                        "--count", "3", "-f", "log.txt", "COM5"});
    ASSERT_TRUE(exitedWith(console->waitExit(20000), 0)) << screen(*console);

    std::string sLog = work.read("log.txt");
    sLog.erase(std::remove(sLog.begin(), sLog.end(), '\r'), sLog.end());
    ASSERT_EQ(linesOf(sLog).size(), 3u) << sLog;
    ASSERT_TRUE(subscriber.waitUntil(
        [](const std::vector<std::string>& m) {
            return payloadsOf(m, "bench/status") == std::vector<std::string>{"online", "offline"};
        },
        5000))
        << broker.log();
    EXPECT_EQ(payloadsOf(subscriber.messages(), "bench/line"), linesOf(sLog));
    const std::vector<std::string> com5 = payloadsOf(subscriber.messages(), "bench/COM5");
    ASSERT_FALSE(com5.empty());
    EXPECT_NE(com5.back().find("\"port\":\"COM5\",\"value\":1.234,"), std::string::npos)
        << com5.back();
}

}  // namespace
