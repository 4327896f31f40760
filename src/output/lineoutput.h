#ifndef TALLYVOLT_LINEOUTPUT_H
#define TALLYVOLT_LINEOUTPUT_H

#include <string>

#include "clocks.h"
#include "meter.h"

// One data line as every output gets it: its text as the run writes it
// (the data-line template's, or JSON with --json), in code page 850, and
// what it was made from, for an output with a form of its own.
struct DataLine {
    long iNumber;
    Millis tWall;     // the line's moment on the wall clock
    Millis tElapsed;  // since the start
    MeterIter first;
    MeterIter end;
    std::string sText;
};

// A place the run's lines go to. The run's list of them is made in one
// place (outputs.cpp); each gets the header, then the lines in order.
class LineOutput {
public:
    virtual ~LineOutput() = default;
    // The expanded header template, in code page 850; none with --json or -h -.
    virtual void header(const std::string& sText) = 0;
    // A failure that ends the run leaves as an AppCodeError.
    virtual void line(const DataLine& line) = 0;
};

#endif
