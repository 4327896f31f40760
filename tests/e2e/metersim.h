#ifndef TALLYVOLT_TEST_METERSIM_H
#define TALLYVOLT_TEST_METERSIM_H

#include <sys/types.h>

#include <string>
#include <vector>

// The meter simulator as a process of its own, its meters linked into a
// folder of test ports. Ready once constructed; stopped on destruction.
class MeterSim {
public:
    // args after "--link linkDir", for example {"--meter", "3=1.234,V,DC"}.
    MeterSim(const std::string& sLinkDir, const std::vector<std::string>& args);
    ~MeterSim();
    MeterSim(const MeterSim&) = delete;
    MeterSim& operator=(const MeterSim&) = delete;

    // The meters stop sending, or start again; their ports stay open.
    void toggleSilence();

private:
    void stop();

    pid_t pid = -1;
    int iOutput = -1;
};

#endif
