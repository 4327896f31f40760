/*
 * Splits the URL for the broker into scheme, user, host, port and prefix, and rebuilds the host
 * and port for messages. parseMqttUrl cuts at the scheme's end, then at the first slash, then at
 * the last @ before it, and leaves the pieces to readHostPort and checkPrefix. The first failing
 * step sets the reason and ends the parse. The caller's target is written only after all steps
 * have passed.
 */
#include "mqtturl.h"

#include <cctype>

namespace {

const char SCHEME_END[] = "://";

std::string lowered(std::string sText)
{
    // The cast matters: tolower is undefined for a negative char other than EOF.
    for (char& c : sText)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return sText;
}

// Port digits only: atoi would take "18x3" and "+1883".
bool readPort(const std::string& sDigits, int& iPort)
{
    // Five digits at most keep lPort far from overflow; "99999" still gets through here and fails
    // the range check below. On failure iPort stays as it was.
    if (sDigits.empty() || sDigits.size() > 5)
        return false;
    long lPort = 0;
    for (char c : sDigits) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
        lPort = lPort * 10 + (c - '0');
    }
    if (lPort < 1 || lPort > 65535)
        return false;
    iPort = static_cast<int>(lPort);
    return true;
}

// HOST or HOST:PORT, with an IPv6 address in brackets ("[::1]:1883").
bool readHostPort(const std::string& sText, MqttTarget& target, std::string& sReason)
{
    std::string sPort;
    if (!sText.empty() && sText[0] == '[') {
        const std::size_t iClose = sText.find(']');
        // A closing bracket at position 1 is "[]", an address with nothing in it.
        if (iClose == std::string::npos || iClose == 1) {
            sReason = "Rechnername fehlt";
            return false;
        }
        // For "[::1]:1883" the bracket closes at 4: the host is "::1" and the port text starts at
        // 6. With nothing after the bracket, iPort keeps the scheme's default.
        target.sHost = sText.substr(1, iClose - 1);
        if (iClose + 1 < sText.size()) {
            if (sText[iClose + 1] != ':') {
                sReason = "Rechnername fehlt";
                return false;
            }
            sPort = sText.substr(iClose + 2);
            if (!readPort(sPort, target.iPort)) {
                sReason = "ung\x81ltiger Port \"" + sPort + "\"";
                return false;
            }
        }
        return true;
    }
    // The first colon ends the name, so an IPv6 address without brackets fails: "fe80::1" reads as
    // host "fe80" with port ":1". Without a colon, substr takes the whole text.
    const std::size_t iColon = sText.find(':');
    target.sHost = sText.substr(0, iColon);
    if (target.sHost.empty()) {
        sReason = "Rechnername fehlt";
        return false;
    }
    if (iColon != std::string::npos) {
        sPort = sText.substr(iColon + 1);
        if (!readPort(sPort, target.iPort)) {
            sReason = "ung\x81ltiger Port \"" + sPort + "\"";
            return false;
        }
    }
    return true;
}

// The prefix is a topic name that the run's topics go below: wildcards
// would make every publish fail at the broker, an empty level makes a
// topic no subscriber would guess, and "$" topics belong to the broker.
bool checkPrefix(const std::string& sPrefix, std::string& sReason)
{
    // Must come first: front() and back() below are undefined on an empty string.
    if (sPrefix.empty()) {
        // The literals are split because a hex escape takes in all hex digits that follow:
        // unsplit, \x84 would swallow the "f" of "fix".
        sReason = "Pr\x84" "fix fehlt, erwartet mqtt://HOST/PR\x8E" "FIX";
        return false;
    }
    if (sPrefix.find_first_of("#+") != std::string::npos) {
        sReason = "Pr\x84" "fix mit # oder +";
        return false;
    }
    // Catches "/lab", "lab/" and "lab//bench1".
    if (sPrefix.front() == '/' || sPrefix.back() == '/' ||
        sPrefix.find("//") != std::string::npos) {
        sReason = "Pr\x84" "fix mit leerer Ebene";
        return false;
    }
    for (const char c : sPrefix) {
        // Topics are UTF-8 and the command line's words are not that on
        // every system: plain ASCII means the same everywhere.
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) {
            sReason = "Pr\x84" "fix mit anderen Zeichen als ASCII";
            return false;
        }
    }
    // Only the first character counts, so "lab/$x" passes.
    if (sPrefix.front() == '$') {
        sReason = "Pr\x84" "fix beginnt mit $";
        return false;
    }
    return true;
}

}  // namespace

std::string MqttTarget::place() const
{
    // sHost is stored without brackets, and readHostPort lets a colon into it only from a
    // bracketed address. Host "::1" with port 1883 becomes "[::1]:1883".
    const bool bIpv6 = sHost.find(':') != std::string::npos;
    return (bIpv6 ? "[" + sHost + "]" : sHost) + ":" + std::to_string(iPort);
}

bool parseMqttUrl(const std::string& sUrl, MqttTarget& target, std::string& sReason)
{
    MqttTarget read;
    const std::size_t iSchemeEnd = sUrl.find(SCHEME_END);
    if (iSchemeEnd == std::string::npos) {
        sReason = "keine URL, erwartet mqtt://HOST/PR\x8E" "FIX";
        return false;
    }
    const std::string sScheme = lowered(sUrl.substr(0, iSchemeEnd));
    if (sScheme == "mqtts") {
        read.bTls = true;
    } else if (sScheme != "mqtt") {
        sReason = "unbekanntes Schema \"" + sUrl.substr(0, iSchemeEnd) + "\", erwartet mqtt oder mqtts";
        return false;
    }
    // Set before readHostPort, which replaces it only when the URL names a port.
    read.iPort = read.bTls ? 8883 : 1883;

    // SCHEME_END is an array, so sizeof counts its closing null: 4 - 1 skips the three characters.
    const std::string sRest = sUrl.substr(iSchemeEnd + sizeof SCHEME_END - 1);
    const std::size_t iSlash = sRest.find('/');
    // Cutting at the slash first keeps an @ in the prefix from being taken for the end of a user
    // name.
    std::string sAuthority = sRest.substr(0, iSlash);
    // The last @ separates, so a user name may hold one itself: "a@b@host" gives user "a@b".
    const std::size_t iAt = sAuthority.rfind('@');
    if (iAt != std::string::npos) {
        read.sUser = sAuthority.substr(0, iAt);
        if (read.sUser.find(':') != std::string::npos) {
            // A password on the command line is for every user of the
            // machine to read.
            sReason = "Passwort geh\x94rt nicht in die URL, sondern in TALLYVOLT_MQTT_PASSWORD";
            return false;
        }
        if (read.sUser.empty()) {
            sReason = "Benutzername vor @ fehlt";
            return false;
        }
        sAuthority.erase(0, iAt + 1);
    }
    if (!readHostPort(sAuthority, read, sReason))
        return false;
    // A missing slash is passed on as an empty prefix and refused, so the substr below runs only
    // with a real slash position.
    if (!checkPrefix(iSlash == std::string::npos ? "" : sRest.substr(iSlash + 1), sReason))
        return false;
    read.sPrefix = sRest.substr(iSlash + 1);
    target = read;
    return true;
}
