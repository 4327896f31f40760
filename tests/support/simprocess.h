#ifndef TALLYVOLT_TEST_SIMPROCESS_H
#define TALLYVOLT_TEST_SIMPROCESS_H

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

// dt9062sim, the meter simulator of this build, as a process of its own,
// its output read here. Ended (and waited for) at the latest when the
// object goes; should the test die without its destructors, the simulator
// ends with it.
class SimProcess {
public:
    // args after the program's name, for example
    // {"--link", sPortDir, "--meter", "3=1.234,V,DC"}.
    explicit SimProcess(const std::vector<std::string>& args);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // The "comN DEVICE" lines up to "ready" (every link is then in place),
    // as port number -> device. Throws std::runtime_error, with what the
    // simulator said, when it does not get ready.
    std::map<int, std::string> waitReady();
    void signal(int iSignal);
    // The exit status of a simulator that ends by itself, or -1.
    int waitExit();
    // The exit status after SIGTERM, or -1 when it did not end in time.
    int stop();

private:
    int waitEnd(int iTries);

    pid_t pid = -1;
    int iOutput = -1;
};

// The simulator with its meters linked into a folder of test ports: ready
// once constructed.
class MeterSim : public SimProcess {
public:
    // args after "--link linkDir", for example {"--meter", "3=1.234,V,DC"}.
    MeterSim(const std::string& sLinkDir, const std::vector<std::string>& args);

    // The meters stop sending, or start again; their ports stay open.
    void toggleSilence();
};

#endif
