// A broker that goes away, or is not there at the start, costs no line:
// they wait in the program and follow, in order, once it is there.

#include <gtest/gtest.h>

#include <unistd.h>

#include <numeric>

#include "mqttfixture.h"
#include "textparts.h"

namespace {

class MqttOutage : public MqttE2eTest {
protected:
    // The numbers 1 to n: every line of a log of n lines, in order.
    static std::vector<long> allUpTo(std::size_t n)
    {
        std::vector<long> numbers(n);
        std::iota(numbers.begin(), numbers.end(), 1);
        return numbers;
    }

    // Ends the run and expects every line of the log at the subscriber,
    // in order and none twice.
    void expectEveryLine(ConsoleRun& console, const MqttSubscriber& subscriber)
    {
        endRun(console);
        const std::size_t nLogged = fileLines("log.txt").size();
        subscriber.waitUntil(
            [&](const std::vector<std::string>& m) {
                return payloadsOf(m, "lab/line").size() >= nLogged;
            },
            5000);
        EXPECT_EQ(lineNumbers(payloadsOf(subscriber.messages(), "lab/line")), allUpTo(nLogged));
    }

    std::unique_ptr<ConsoleRun> runLogged(const MqttBroker& broker)
    {
        // The log's own lines are no JSON: the broker's are all the same.
        return run({"--mqtt", broker.url("lab"), "-l", "#t", "-h", "-", "-f", "log.txt", "COM5"});
    }
};

TEST_F(MqttOutage, BrokerAwayFiveSecondsMidRun)
{
    MqttBroker broker;
    const MqttSubscriber subscriber(broker, {"lab/line"});
    startMeters({"--meter", "5=1.234,V,DC"});
    auto console = runLogged(broker);
    ASSERT_TRUE(subscriber.waitUntil(
        [](const std::vector<std::string>& m) { return payloadsOf(m, "lab/line").size() >= 2; },
        START_MS))
        << console->output();
    // Between two lines (one a second), its acknowledgement taken.
    usleep(300000);
    broker.stop();
    usleep(5000000);
    broker.start();
    const std::size_t nAway = fileLines("log.txt").size();
    ASSERT_TRUE(waitForLines(*console, "log.txt", nAway + 2, START_MS)) << console->output();
    ASSERT_TRUE(console->waitFor("Zeilen nachgesendet.", START_MS)) << console->output();
    expectEveryLine(*console, subscriber);

    const std::string sPlace = "MQTT: Verbindung zu 127.0.0.1:" + std::to_string(broker.port());
    const std::string sRun = afterAnnouncement(console->output());
    EXPECT_EQ(occurrences(sRun, "MQTT"), 2u) << sRun;
    EXPECT_EQ(occurrences(sRun, sPlace +
                                    " verloren; die Zeilen werden aufbewahrt und nachgesendet.\n"),
              1u)
        << sRun;
    EXPECT_EQ(occurrences(sRun, sPlace + " wieder da, "), 1u) << sRun;
}

TEST_F(MqttOutage, NoBrokerAtTheStart)
{
    MqttBroker broker;
    const MqttSubscriber subscriber(broker, {"lab/line"});
    broker.stop();
    startMeters({"--meter", "5=1.234,V,DC"});
    auto console = runLogged(broker);
    ASSERT_TRUE(console->waitFor("nicht erreichbar", START_MS)) << console->output();
    ASSERT_TRUE(waitForLines(*console, "log.txt", 2, START_MS)) << console->output();
    broker.start();
    ASSERT_TRUE(console->waitFor("Zeilen nachgesendet.", START_MS)) << console->output();
    expectEveryLine(*console, subscriber);

    const std::string sRun = afterAnnouncement(console->output());
    EXPECT_EQ(occurrences(sRun, "MQTT"), 2u) << sRun;
    EXPECT_EQ(occurrences(sRun, "MQTT: Broker 127.0.0.1:" + std::to_string(broker.port()) +
                                    " nicht erreichbar; die Zeilen werden aufbewahrt, bis er da "
                                    "ist.\n"),
              1u)
        << sRun;
    EXPECT_EQ(occurrences(sRun, "MQTT: Verbindung zu 127.0.0.1:" +
                                    std::to_string(broker.port()) + " steht, "),
              1u)
        << sRun;
}

}  // namespace
