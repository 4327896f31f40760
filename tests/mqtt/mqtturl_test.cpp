// The broker's URL as --mqtt reads it: what it takes, and why it refuses.

#include <gtest/gtest.h>

#include <string>

#include "mqtturl.h"

namespace {

TEST(MqttUrl, ReadsSchemeUserHostPortAndPrefix)
{
    const struct {
        const char* pUrl;
        bool bTls;
        const char* pUser;
        const char* pHost;
        int iPort;
        const char* pPrefix;
    } cases[] = {
        {"mqtt://broker/lab", false, "", "broker", 1883, "lab"},
        {"mqtts://broker/lab", true, "", "broker", 8883, "lab"},
        {"MQTT://broker/lab", false, "", "broker", 1883, "lab"},
        {"mqtt://bench@192.168.1.5:1884/lab/bench 1", false, "bench", "192.168.1.5", 1884,
         "lab/bench 1"},
        {"mqtts://a@b@host:65535/x", true, "a@b", "host", 65535, "x"},
        {"mqtt://[::1]:1999/lab", false, "", "::1", 1999, "lab"},
        {"mqtt://[fe80::1]/lab", false, "", "fe80::1", 1883, "lab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pUrl);
        MqttTarget target;
        std::string sReason;
        ASSERT_TRUE(parseMqttUrl(c.pUrl, target, sReason)) << sReason;
        EXPECT_EQ(target.bTls, c.bTls);
        EXPECT_EQ(target.sUser, c.pUser);
        EXPECT_EQ(target.sHost, c.pHost);
        EXPECT_EQ(target.iPort, c.iPort);
        EXPECT_EQ(target.sPrefix, c.pPrefix);
    }
    MqttTarget ipv6;
    std::string sReason;
    ASSERT_TRUE(parseMqttUrl("mqtt://[::1]/x", ipv6, sReason));
    EXPECT_EQ(ipv6.place(), "[::1]:1883");
}

// CP850: \x81 is u-umlaut, \x84 a-umlaut, \x94 o-umlaut.
TEST(MqttUrl, RefusesWithTheReason)
{
    const struct {
        const char* pUrl;
        const char* pReason;
    } cases[] = {
        {"broker/lab", "keine URL"},
        {"", "keine URL"},
        {"http://broker/lab", "unbekanntes Schema \"http\""},
        {"ws://broker/lab", "unbekanntes Schema \"ws\""},
        {"mqtt:///lab", "Rechnername fehlt"},
        {"mqtt://bench@/lab", "Rechnername fehlt"},
        {"mqtt://[]/lab", "Rechnername fehlt"},
        {"mqtt://:1883/lab", "Rechnername fehlt"},
        {"mqtt://@broker/lab", "Benutzername vor @ fehlt"},
        {"mqtt://bench:secret@broker/lab", "Passwort geh\x94rt nicht in die URL"},
        {"mqtt://broker:0/lab", "ung\x81ltiger Port \"0\""},
        {"mqtt://broker:65536/lab", "ung\x81ltiger Port \"65536\""},
        {"mqtt://broker:18x3/lab", "ung\x81ltiger Port \"18x3\""},
        {"mqtt://broker:/lab", "ung\x81ltiger Port \"\""},
        {"mqtt://broker", "Pr\x84" "fix fehlt"},
        {"mqtt://broker/", "Pr\x84" "fix fehlt"},
        {"mqtt://broker/lab/#", "Pr\x84" "fix mit # oder +"},
        {"mqtt://broker/lab/+/x", "Pr\x84" "fix mit # oder +"},
        {"mqtt://broker/lab//x", "Pr\x84" "fix mit leerer Ebene"},
        {"mqtt://broker/lab/", "Pr\x84" "fix mit leerer Ebene"},
        {"mqtt://broker//lab", "Pr\x84" "fix mit leerer Ebene"},
        {"mqtt://broker/$SYS", "Pr\x84" "fix beginnt mit $"},
        {"mqtt://broker/m\x84" "rz", "Pr\x84" "fix mit anderen Zeichen als ASCII"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pUrl);
        MqttTarget target;
        target.sHost = "kept";
        std::string sReason;
        EXPECT_FALSE(parseMqttUrl(c.pUrl, target, sReason));
        EXPECT_EQ(sReason.find(c.pReason), 0u) << sReason;
        EXPECT_EQ(target.sHost, "kept");
    }
}

}  // namespace
