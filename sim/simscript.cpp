/*
 * Turns a script text into a list of timed steps and computes from them what a simulated meter
 * shows at a given moment. Parsing checks every step against one kind of meter, so a script must
 * be parsed before it is asked for a display. A fixed step keeps its parsed display, while
 * counting and ramping steps keep a checked template whose digits are replaced at each request.
 * Lookups change no state: the result depends only on the elapsed seconds and the frame number
 * passed in.
 */
#include "simscript.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr long COUNT_MODULUS = 10000;  // the four places every kind has

// Reads a decimal number that iMaxUnits places can show; iDecimals
// receives the count of places after its point.
bool readFixed(const std::string& text, long iMaxUnits, long& iUnits, int& iDecimals)
{
    std::string::size_type point = text.find('.');
    iDecimals = point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
    char* end = nullptr;
    double dValue = std::strtod(text.c_str(), &end);
    // The empty test is needed because strtod leaves end at the terminator for an empty text too.
    // With iMaxUnits 9999, three decimals pass (1000) and four do not (10000).
    if (text.empty() || *end != '\0' || std::pow(10.0, iDecimals) > static_cast<double>(iMaxUnits))
        return false;
    // Rounding rather than truncating matters: 0.29 * 100 comes out just below 29 in floating
    // point.
    iUnits = std::lround(dValue * std::pow(10.0, iDecimals));
    return std::labs(iUnits) <= iMaxUnits;
}

}  // namespace

bool SimScript::parse(const std::string& text, std::string& error, const FrameKind& kind)
{
    std::vector<Step> parsed;
    double dTotal = 0.0;
    std::string::size_type start = 0;
    for (;;) {
        std::string::size_type end = text.find(';', start);
        Step step;
        if (!parseStep(text.substr(start, end == std::string::npos ? end : end - start), kind, step,
                       error))
            return false;
        dTotal += step.dSeconds;
        parsed.push_back(step);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // Members change only after every step has parsed, so a failed parse leaves the previous
    // script in force. The kind is kept by address and must outlive this script.
    steps = std::move(parsed);
    dCycle = dTotal;
    pKind = &kind;
    return true;
}

bool SimScript::parseStep(const std::string& text, const FrameKind& kind, Step& step,
                          std::string& error)
{
    std::string display = text;
    std::string::size_type at = text.rfind('@');
    if (at != std::string::npos) {
        display = text.substr(0, at);
        std::string seconds = text.substr(at + 1);
        char* end = nullptr;
        step.dSeconds = std::strtod(seconds.c_str(), &end);
        // Written as !(x > 0) so that NaN, which strtod accepts, is refused as well.
        if (seconds.empty() || *end != '\0' || !(step.dSeconds > 0.0) || std::isinf(step.dSeconds)) {
            error = "\"" + text + "\": the seconds of a step must be a number above 0";
            return false;
        }
    }

    step.iMaxUnits = std::lround(std::pow(10.0, kind.iPlaces)) - 1;
    if (display.compare(0, 5, "count") == 0 && (display.size() == 5 || display[5] == ',')) {
        step.bCount = true;
        return findCountDecimals(kind, display.substr(5), step, error);
    }
    if (display.compare(0, 5, "ramp:") == 0) {
        std::string::size_type comma = display.find(',');
        std::string ramp = display.substr(5, comma == std::string::npos ? comma : comma - 5);
        std::string::size_type colon = ramp.find(':');
        int iStepDecimals = 0;
        step.bRamp = true;
        if (colon == std::string::npos
            || !readFixed(ramp.substr(0, colon), step.iMaxUnits, step.iStartUnits, step.iDecimals)
            || !readFixed(ramp.substr(colon + 1), step.iMaxUnits, step.iStepUnits, iStepDecimals)
            || iStepDecimals > step.iDecimals) {
            error = "\"" + text + "\": a ramp is ramp:START:STEP, both fitting " +
                    std::to_string(kind.iPlaces) +
                    " places, STEP with no more decimals than START";
            return false;
        }
        // Brings STEP to START's decimals so both add as integers: for ramp:1.00:0.5, START is 100
        // units and STEP goes from 5 to 50.
        step.iStepUnits = std::lround(step.iStepUnits * std::pow(10.0, step.iDecimals - iStepDecimals));
        // Stands in for the digits while the rest of the display is checked.
        display = rampDigits(step, 0) + (comma == std::string::npos ? "" : display.substr(comma));
    }
    return parseDisplay(kind, display, step.display, error);
}

// The fewest zeros behind the point with which the kind shows the largest
// count beside the rest of the display.
bool SimScript::findCountDecimals(const FrameKind& kind, const std::string& rest, Step& step,
                                  std::string& error)
{
    std::string firstError;
    for (step.iDecimals = 0; step.iDecimals < kind.iPlaces; ++step.iDecimals) {
        if (parseDisplay(kind, countDigits(step, COUNT_MODULUS - 1) + rest, step.display, error))
            return true;
        // Later tries overwrite error, so the complaint about the plain count, without added
        // zeros, is the one kept for the user.
        if (firstError.empty())
            firstError = "count: " + error;
    }
    error = firstError;
    return false;
}

std::string SimScript::rampDigits(const Step& step, long iRound)
{
    if (step.iStepUnits != 0) {
        long iLimit = step.iStepUnits > 0 ? step.iMaxUnits - step.iStartUnits
                                          : step.iStartUnits + step.iMaxUnits;
        // Wraps the ramp to START before it would pass the largest value of either sign. From 100
        // by 50 with a limit of 9999, 9899 / 50 + 1 gives 198 rounds: round 197 shows 9950 units,
        // round 198 shows 100 again.
        iRound %= iLimit / std::labs(step.iStepUnits) + 1;
    }
    long iUnits = step.iStartUnits + iRound * step.iStepUnits;
    std::string digits = std::to_string(std::labs(iUnits));
    if (step.iDecimals > 0) {
        std::string::size_type iWidth = static_cast<std::string::size_type>(step.iDecimals) + 1;
        // Pads so a digit stands before the point: 5 units with two decimals become 005, then
        // 0.05.
        if (digits.size() < iWidth)
            digits.insert(0, iWidth - digits.size(), '0');
        digits.insert(digits.size() - static_cast<std::string::size_type>(step.iDecimals), ".");
    }
    return (iUnits < 0 ? "-" : "") + digits;
}

std::string SimScript::countDigits(const Step& step, long iFrame)
{
    std::string digits = std::to_string(iFrame % COUNT_MODULUS);
    if (step.iDecimals > 0)
        digits += "." + std::string(static_cast<std::string::size_type>(step.iDecimals), '0');
    return digits;
}

Display SimScript::displayAt(double dElapsed, long iFrame) const
{
    // A ramp advances once per completed cycle, a count with each frame. With steps of 2 and 3
    // seconds, 8 seconds elapsed means round 1 and 3 seconds into the cycle, hence 1 second into
    // the second step.
    double dRound = std::floor(dElapsed / dCycle);
    double dInCycle = dElapsed - dRound * dCycle;
    for (const Step& step : steps) {
        // The last step also takes any remainder that floating-point rounding leaves beyond its
        // end.
        if (dInCycle < step.dSeconds || &step == &steps.back()) {
            if (!step.bCount && !step.bRamp)
                return step.display;
            Display display = step.display;
            display.digits = step.bCount ? countDigits(step, iFrame)
                                         : rampDigits(step, static_cast<long>(dRound));
            return display;
        }
        dInCycle -= step.dSeconds;
    }
    return Display{};
}
