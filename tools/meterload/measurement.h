#ifndef METERLOAD_MEASUREMENT_H
#define METERLOAD_MEASUREMENT_H

#include "floor.h"
#include "meters.h"
#include "observation.h"
#include "process.h"
#include "settings.h"
#include "taskaccount.h"

// Reads tallyvolt's output until the measured time is over or it ends,
// stamps every line, samples what the scheduler counts of it (and of the
// floor), and brings about the run's events at their times: the hang-up,
// the stop of the program, the stop of reading its output.
class Measurement {
public:
    Measurement(const Settings& s, Child& tallyvolt, MeterSimulators& meters, Floor* pFloor);

    // From tallyvolt's start on; it is ended (SIGTERM) at the end.
    Observation run();

private:
    void bringAboutEvents(double tNow);
    void sample(double tNow);
    void waitAndRead();
    void takeLines(double tRead);
    void noteFirstDataLine(double tRead);
    void watchStoppedConsole(double tNow);
    void endTallyvolt();
    bool readingStopped() const;

    const Settings& s;
    Child& tallyvolt;
    MeterSimulators& meters;
    Floor* pFloor;
    TaskAccount account;
    Observation seen;
    std::string sPartial;
    double tNextSample = 0;
    double tNextRss = 0;
};

#endif
