// A broker that wants a login or speaks TLS: the right credentials and
// authority publish; a refused login or an untrusted certificate ends the
// start-up before the log file is made.

#include <gtest/gtest.h>

#include <cstdio>

#include "mqttfixture.h"

namespace {

using MqttLogin = MqttE2eTest;

// CP850: \x81 is u-umlaut.
TEST_F(MqttLogin, PasswordFileAndTls)
{
    MqttBroker withPassword(MqttBroker::Options{true, false, true});
    MqttBroker withTls(MqttBroker::Options{false, true, true});
    const struct {
        const char* pCase;
        const MqttBroker& broker;
        std::vector<std::string> args;
        std::string sPassword;
        // Empty: the lines go out; else what follows the broker's place,
        // or the whole message.
        std::string sRefusal;
    } cases[] = {
        {"right password", withPassword, {}, "right", ""},
        {"wrong password", withPassword, {}, "wrong", " lehnt die Anmeldung ab ("},
        {"right authority", withTls, {"--mqtt-ca", withTls.caFile()}, "", ""},
        {"other authority", withTls, {"--mqtt-ca", withTls.otherCaFile()}, "",
         " nicht vertrauensw\x81rdig"},
        {"no authority file", withTls, {"--mqtt-ca", "missing.crt"}, "",
         "MQTT: CA-Datei \"missing.crt\" nicht lesbar."},
    };
    startMeters({"--rate", "10", "--meter", "5=1.234,V,DC"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pCase);
        const MqttSubscriber subscriber(c.broker, {"lab/line"});
        std::vector<std::string> args{"--mqtt", c.broker.url("lab"), "-i", "0", "--count", "2",
                                      "-f", "log.txt", "COM5"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto console = run(args, c.sPassword.empty()
                                     ? std::vector<std::string>{}
                                     : std::vector<std::string>{"TALLYVOLT_MQTT_PASSWORD=" +
                                                                c.sPassword});
        const int iStatus = console->waitExit(START_MS + EXIT_MS);
        if (c.sRefusal.empty()) {
            EXPECT_TRUE(exitedWith(iStatus, 0)) << console->output();
            EXPECT_TRUE(subscriber.waitUntil(
                [](const std::vector<std::string>& m) {
                    return payloadsOf(m, "lab/line").size() == 2;
                },
                5000));
        } else {
            EXPECT_TRUE(exitedWith(iStatus, 1)) << console->output();
            const std::string sPlace = "127.0.0.1:" + std::to_string(c.broker.port());
            EXPECT_NE(console->output().find(c.sRefusal[0] == 'M' ? c.sRefusal
                                                                  : sPlace + c.sRefusal),
                      std::string::npos)
                << console->output();
            EXPECT_FALSE(work.has("log.txt"));
        }
        std::remove((work.path() + "/log.txt").c_str());
    }
}

}  // namespace
