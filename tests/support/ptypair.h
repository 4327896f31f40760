#ifndef TALLYVOLT_TEST_PTYPAIR_H
#define TALLYVOLT_TEST_PTYPAIR_H

#include <string>
#include <vector>

#include "testfiles.h"

// A pseudo-terminal standing in for a serial device: the test writes on the
// master side what a meter would send, the code under test opens the slave
// by its path. The slave stays open here too, so that bytes written before
// the code under test opens it are kept.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    int master() const { return iMaster; }
    int slave() const { return iSlave; }
    const std::string& slavePath() const { return sSlavePath; }

    void send(const std::vector<unsigned char>& bytes);
    void send(const unsigned char* bytes, size_t n);
    // Bytes that reached the master side (what the code under test wrote),
    // waiting at most timeoutMs for the first.
    std::vector<unsigned char> receive(int timeoutMs);
    // Like unplugging the device: the slave side then reports a hang-up.
    void hangUp();

private:
    int iMaster = -1;
    int iSlave = -1;
    std::string sSlavePath;
};

// A temporary folder of test ports, as TALLYVOLT_PORTS expects: entry comN
// is a link to the device of port N. Points TALLYVOLT_PORTS at itself while
// it lives, and removes itself afterwards.
class PortDir {
public:
    PortDir();
    ~PortDir();
    PortDir(const PortDir&) = delete;
    PortDir& operator=(const PortDir&) = delete;

    const std::string& path() const { return dir.path(); }
    void link(int port, const std::string& target);
    // An entry that is a plain file, not a device.
    void plainFile(int port);
    // Where the link of port leads; "" (and a failure) when there is none.
    std::string deviceOf(int port) const;

private:
    TempDir dir;
    std::string sOldEnv;
    bool bHadEnv = false;
};

// Milliseconds on the monotonic clock, for timing assertions.
double monotonicMs();

#endif
