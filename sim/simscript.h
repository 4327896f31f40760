#ifndef TALLYVOLT_SIMSCRIPT_H
#define TALLYVOLT_SIMSCRIPT_H

#include "framekind.h"

#include <string>
#include <vector>

// What one simulated meter shows over time: steps "DISPLAY[@SECONDS]"
// separated by ';', shown one after the other for their seconds (default 1)
// and then again from the first. The digits of a step may be a ramp,
// "ramp:START:STEP": it shows START the first time the step comes up and one
// STEP more on each further round, keeping START's decimals, and starts over
// at START when the next value would not fit the display's places. The
// digits "count" show the number of the frame (1, 2, 3, ... after 9999
// again 0), so that a gap in a logged column is a frame that was lost; a
// kind that has no range without decimals for the unit shows it with zeros
// after the point (1234.0 V on an ES51922).
class SimScript {
public:
    // False with a message in error when text is not a script, or shows
    // what a meter of the kind cannot.
    bool parse(const std::string& text, std::string& error, const FrameKind& kind = dt9062Kind());
    const FrameKind& kind() const { return *pKind; }
    // The display shown dElapsed seconds after the start, in the meter's
    // frame number iFrame (counted from 1).
    Display displayAt(double dElapsed, long iFrame = 0) const;

private:
    struct Step {
        Display display;
        double dSeconds = 1.0;
        bool bRamp = false;
        bool bCount = false;
        long iStartUnits = 0;  // ramp values in units of the last decimal
        long iStepUnits = 0;
        long iMaxUnits = 0;    // what the places hold
        int iDecimals = 0;     // of a ramp, or the zeros behind a count
    };
    static bool parseStep(const std::string& text, const FrameKind& kind, Step& step,
                          std::string& error);
    static bool findCountDecimals(const FrameKind& kind, const std::string& rest, Step& step,
                                  std::string& error);
    static std::string rampDigits(const Step& step, long iRound);
    static std::string countDigits(const Step& step, long iFrame);

    std::vector<Step> steps;
    double dCycle = 0.0;
    const FrameKind* pKind = &dt9062Kind();
};

#endif
