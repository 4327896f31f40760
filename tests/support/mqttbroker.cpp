/*
 * Runs real mosquitto programs for tests and reads back what a subscriber receives. MqttBroker
 * writes its configuration once; start() and stop() can then alternate on the same port and
 * folder, which is how stored sessions carry over. MqttSubscriber takes port, login and TLS from
 * the broker object and lets mosquitto_sub append to a file, which messages() parses anew at every
 * call. Both classes hold the pid of one child, launched by spawn() and stopped by end(). The free
 * functions at the bottom pick payloads, flags and line numbers out of the entries.
 */
#include "mqttbroker.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "ptypair.h"

namespace {

const char READY_TOPIC[] = "tallyvolt-test/ready";

bool onPath(const std::string& sProgram)
{
    return std::system(("command -v " + sProgram + " >/dev/null 2>&1").c_str()) == 0;
}

void run(const std::string& sCommand)
{
    if (std::system(sCommand.c_str()) != 0)
        throw std::runtime_error("failed: " + sCommand);
}

// A port of 127.0.0.1 that nothing listens on just now.
int freePort()
{
    // The port in address is left 0, so bind() lets the system choose one and getsockname() tells
    // which.
    const int iSocket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t nSize = sizeof address;
    if (iSocket < 0 || bind(iSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(iSocket, reinterpret_cast<sockaddr*>(&address), &nSize) != 0)
        throw std::runtime_error("no free port");
    // Closed again so that mosquitto can bind the same number itself.
    close(iSocket);
    return ntohs(address.sin_port);
}

// Tries a bare TCP connection, with no MQTT or TLS exchange, so it serves for both kinds of
// listener.
bool takesConnections(int iPort)
{
    const int iSocket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(iPort));
    const bool bTaken =
        connect(iSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(iSocket);
    return bTaken;
}

// A child that ends with the test, its output in sOutput.
pid_t spawn(const std::vector<std::string>& words, const std::string& sOutput)
{
    // execvp() wants writable strings, and argv points into these copies. All of it is built
    // before the fork, so the child has nothing left to allocate.
    std::vector<std::string> copies = words;
    std::vector<char*> argv;
    for (std::string& s : copies)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // If the parent ended between fork() and prctl(), the signal would not come any more; a
        // changed parent pid reveals that case. _exit() keeps the child from flushing stdio
        // buffers inherited from the test.
        if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent)
            _exit(126);
        // Appending keeps the log of earlier runs when the broker is started again.
        const int iOut = open(sOutput.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(iOut, 1);
        dup2(iOut, 2);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0)
        throw std::runtime_error("fork failed");
    return pid;
}

void end(pid_t& pid)
{
    // kill() with 0 or -1 would signal whole groups of processes. Since pid is set to -1 below, a
    // second call does nothing, as when the destructor follows stop().
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    // 500 rounds of 10 ms: about 5 seconds to end in good order before SIGKILL.
    for (int i = 0; i < 500; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

// A CA and, when sServer is given, a certificate for 127.0.0.1 that it
// signs; elliptic-curve keys, which are made at once.
void makeCertificates(const TempDir& dir)
{
    const std::string sIn = "cd '" + dir.path() + "' && ";
    const std::string sKey = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    for (const char* pName : {"ca", "other-ca"}) {
        run(sIn + "openssl req -x509" + sKey + " -keyout " + pName + ".key -out " + pName +
            ".crt -days 2 -subj '/CN=tallyvolt test " + pName + "' 2>/dev/null");
    }
    // The address goes into subjectAltName, where TLS clients look for an IP address; the
    // extension file is given to the signing step, which puts it into the certificate.
    run(sIn + "openssl req" + sKey +
        " -keyout server.key -out server.csr -subj '/CN=127.0.0.1' 2>/dev/null && "
        "printf 'subjectAltName=IP:127.0.0.1\\n' >server.ext && "
        "openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial "
        "-out server.crt -days 2 -extfile server.ext 2>/dev/null");
}

// Uses the effective user, whose rights a child gets. The name is copied because getpwuid() may
// reuse its storage.
std::string userName()
{
    const passwd* pUser = getpwuid(geteuid());
    return pUser ? pUser->pw_name : "root";
}

}  // namespace

bool mqttToolsAvailable(std::string& sWhy)
{
    for (const char* pProgram : {"mosquitto", "mosquitto_sub", "mosquitto_pub",
                                 "mosquitto_passwd", "openssl"}) {
        if (!onPath(pProgram)) {
            sWhy = std::string(pProgram) + " is not installed (tools/install-deps.sh installs it)";
            return false;
        }
    }
    return true;
}

MqttBroker::MqttBroker(const Options& options)
    : options(options), dir("broker"), iPort(freePort())
{
    std::ofstream config(dir.file("mosquitto.conf"));
    config << "listener " << iPort << " 127.0.0.1\n"
           // The broker drops a root's rights to this user: the test's own.
           << "user " << userName() << "\n"
           << "persistence true\n"
           << "persistence_location " << dir.path() << "/\n"
           // A subscriber that is away gets every line afterwards.
           << "max_queued_messages 0\n"
           << "log_type all\n";
    if (options.bPasswordFile) {
        run("mosquitto_passwd -b -c '" + dir.file("passwd") + "' " + USER + " " + PASSWORD);
        config << "allow_anonymous false\npassword_file " << dir.file("passwd") << "\n";
    } else {
        config << "allow_anonymous true\n";
    }
    if (options.bTls) {
        makeCertificates(dir);
        config << "certfile " << dir.file("server.crt") << "\nkeyfile " << dir.file("server.key")
               << "\n";
    }
    // Writes out the buffered text; mosquitto would otherwise read an incomplete configuration.
    config.close();
    if (options.bStarted)
        start();
}

MqttBroker::~MqttBroker()
{
    end(pid);
}

std::string MqttBroker::url(const std::string& sPrefix) const
{
    return std::string(options.bTls ? "mqtts" : "mqtt") + "://" +
           (options.bPasswordFile ? std::string(USER) + "@" : "") + "127.0.0.1:" +
           std::to_string(iPort) + "/" + sPrefix;
}

void MqttBroker::start()
{
    pid = spawn({"mosquitto", "-c", dir.file("mosquitto.conf")}, dir.file("broker.log"));
    for (int i = 0; i < 500; ++i) {
        if (takesConnections(iPort))
            return;
        // A broker that ended by itself, for instance over its configuration, is reaped here.
        // Clearing pid keeps end() from signalling a number that may belong to another process by
        // then.
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            break;
        }
        usleep(10000);
    }
    throw std::runtime_error("mosquitto did not start: " + log());
}

void MqttBroker::stop()
{
    end(pid);
}

std::string MqttBroker::log() const
{
    return readFile(dir.file("broker.log"));
}

MqttSubscriber::MqttSubscriber(const MqttBroker& broker, const std::vector<std::string>& topics)
    : dir("subscriber")
{
    static int iCount = 0;
    // Unique per process and per subscriber: a broker drops a client when another connects with
    // the same id.
    const std::string sId = "tallyvolt-test-" + std::to_string(getpid()) + "-" +
                            std::to_string(++iCount);
    // -c asks for a session that is kept and -i names it; the broker needs both to hold messages
    // for an absent client. The -F format sets the entry layout that the parsing functions below
    // rely on.
    std::vector<std::string> words{"mosquitto_sub", "-h", "127.0.0.1", "-p",
                                   std::to_string(broker.port()), "-q", "1", "-c", "-i", sId,
                                   "-F", "%r %t %p", "-t", READY_TOPIC};
    for (const std::string& sTopic : topics) {
        words.push_back("-t");
        words.push_back(sTopic);
    }
    // An empty prefix leaves the user part as the only source of an "@". The login is needed
    // twice, as shell text for mosquitto_pub here and as separate words for mosquitto_sub.
    const std::string sLogin = broker.url("").find('@') != std::string::npos
                                   ? std::string(" -u ") + MqttBroker::USER + " -P " +
                                         MqttBroker::PASSWORD
                                   : "";
    if (!sLogin.empty()) {
        words.insert(words.end(), {"-u", MqttBroker::USER, "-P", MqttBroker::PASSWORD});
    }
    if (broker.url("").compare(0, 6, "mqtts:") == 0)
        words.insert(words.end(), {"--cafile", broker.caFile()});
    pid = spawn(words, dir.file("messages"));
    // Subscribed once a message of its own comes back.
    const std::string sPublish = "mosquitto_pub -h 127.0.0.1 -p " + std::to_string(broker.port()) +
                                 sLogin +
                                 (broker.url("").compare(0, 6, "mqtts:") == 0
                                      ? " --cafile '" + broker.caFile() + "'"
                                      : "") +
                                 " -q 1 -t " + READY_TOPIC + " -m " + sId + " >/dev/null 2>&1";
    // Published anew each round, because a message sent before the subscription exists is not
    // retained and would be lost. Several may arrive in the end; messages() leaves them all out.
    for (int i = 0; i < 100; ++i) {
        std::system(sPublish.c_str());
        if (readFile(dir.file("messages")).find(sId) != std::string::npos)
            return;
        usleep(50000);
    }
    throw std::runtime_error("mosquitto_sub did not subscribe: " + readFile(dir.file("messages")));
}

MqttSubscriber::~MqttSubscriber()
{
    end(pid);
}

std::vector<std::string> MqttSubscriber::messages() const
{
    std::vector<std::string> messages;
    std::istringstream text(readFile(dir.file("messages")));
    const std::string sReady = std::string(" ") + READY_TOPIC + " ";
    for (std::string sLine; std::getline(text, sLine);) {
        // The flag is one character, so the ready topic with its blanks sits at index 1 exactly.
        // The same text further back, in a payload, does not hide a message.
        if (sLine.find(sReady) != 1)
            messages.push_back(sLine);
    }
    return messages;
}

bool MqttSubscriber::waitUntil(const std::function<bool(const std::vector<std::string>&)>& done,
                               int timeoutMs) const
{
    const double msEnd = monotonicMs() + timeoutMs;
    for (;;) {
        // Tested before the clock, so done is called at least once even with a timeout of 0.
        if (done(messages()))
            return true;
        if (monotonicMs() > msEnd)
            return false;
        usleep(50000);
    }
}

std::vector<std::string> payloadsOf(const std::vector<std::string>& messages,
                                    const std::string& sTopic)
{
    std::vector<std::string> payloads;
    for (const std::string& sMessage : messages) {
        // The topic starts at index 2, behind flag and blank. Comparing the blank after it too
        // keeps "a/b" from matching "a/bc"; for "0 a/b 1" the payload starts at index 2 + 3 + 1 =
        // 6. The size test comes first because compare() throws when its start lies beyond the
        // end.
        if (sMessage.size() > 2 && sMessage.compare(2, sTopic.size() + 1, sTopic + " ") == 0)
            payloads.push_back(sMessage.substr(2 + sTopic.size() + 1));
    }
    return payloads;
}

bool lastRetained(const std::vector<std::string>& messages, const std::string& sTopic)
{
    bool bRetained = false;
    for (const std::string& sMessage : messages) {
        if (sMessage.size() > 2 && sMessage.compare(2, sTopic.size() + 1, sTopic + " ") == 0)
            bRetained = sMessage[0] == '1';
    }
    return bRetained;
}

std::vector<long> lineNumbers(const std::vector<std::string>& payloads)
{
    // Matches only where "n" is the first member: {"n":12,"x":0} gives 12. Other payloads are
    // skipped, so the result can be shorter than the input.
    static const std::regex number("^\\{\"n\":(\\d+),");
    std::vector<long> numbers;
    for (const std::string& sPayload : payloads) {
        std::smatch match;
        if (std::regex_search(sPayload, match, number))
            numbers.push_back(std::stol(match[1]));
    }
    return numbers;
}
