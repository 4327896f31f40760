/*
 * Chooses the range, ticks and labels of the two axes. valueAxis rounds its range outwards to
 * whole steps, so it begins and ends on a tick; timeAxis keeps the range of the log and sets its
 * ticks inside. Both first pick a round step that keeps the number of intervals within nMaxTicks,
 * then label each multiple of it.
 */
#include "ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace {

constexpr double MINUTE = 60.0;
constexpr double HOUR = 3600.0;
constexpr double DAY = 86400.0;
// Up to two minutes a run is counted in seconds.
constexpr double SECONDS_UP_TO = 120.0;
// Room above and below the readings, as a part of their span.
constexpr double PAD = 0.05;

// Steps that fall on whole units of a clock.
constexpr double TIME_STEPS[] = {1,          2,          5,          10,       15,
                                 30,         MINUTE,     2 * MINUTE, 5 * MINUTE, 10 * MINUTE,
                                 15 * MINUTE, 30 * MINUTE, HOUR,     2 * HOUR, 3 * HOUR,
                                 6 * HOUR,   12 * HOUR,  DAY,        2 * DAY,  7 * DAY};

// The smallest step of 1, 2 or 5 times a power of ten that covers dSpan
// in at most nIntervals.
double roundStep(double dSpan, int nIntervals)
{
    // dSpan must be above zero, as the logarithm below needs it.
    const double dRaw = dSpan / nIntervals;
    // The power of ten at or below dRaw. A dRaw of 2.2 passes over 1 and 2 and gives 5; a dRaw of
    // 7 passes over 5 too and gives 10 in the next round.
    double dPower = std::pow(10.0, std::floor(std::log10(dRaw)));
    for (;;) {
        for (double dMantissa : {1.0, 2.0, 5.0}) {
            // The tolerance keeps a step that fits exactly from being passed over for a rounding
            // error.
            if (dMantissa * dPower >= dRaw * (1 - 1e-9))
                return dMantissa * dPower;
        }
        dPower *= 10;
    }
}

std::string numberText(double dValue, int nDecimals, char cDecimal)
{
    char sText[64];
    std::snprintf(sText, sizeof sText, "%.*f", nDecimals, dValue);
    std::string s = sText;
    // Only zeros are left, as when -0.04 is written with one decimal.
    if (s.find_first_not_of("-0.") == std::string::npos)
        s = s.substr(s[0] == '-' ? 1 : 0);  // no "-0"
    for (char& c : s) {
        if (c == '.')
            c = cDecimal;
    }
    return s;
}

int decimalsOf(double dStep)
{
    // The decimals the step needs: 0.05 has the logarithm -1.3, its floor is -2, so two. The 1e-9
    // keeps 0.001 from getting four if its logarithm falls a hair below -3.
    const int n = static_cast<int>(-std::floor(std::log10(dStep) + 1e-9));
    return n < 0 ? 0 : n > 12 ? 12 : n;
}

std::string clockText(double dSeconds, bool bSeconds, bool bPadHours)
{
    // Rounded before it is split, so 59.7 seconds become one minute and not 60 seconds.
    const long long iTotal = std::llround(dSeconds);
    const long long iHours = iTotal / 3600;
    const int iMinutes = static_cast<int>(iTotal / 60 % 60);
    const int iSeconds = static_cast<int>(iTotal % 60);
    char sText[40];
    if (bSeconds)
        std::snprintf(sText, sizeof sText, bPadHours ? "%02lld:%02d:%02d" : "%lld:%02d:%02d",
                      iHours, iMinutes, iSeconds);
    else
        std::snprintf(sText, sizeof sText, bPadHours ? "%02lld:%02d" : "%lld:%02d", iHours,
                      iMinutes);
    return sText;
}

}  // namespace

Axis valueAxis(double dMin, double dMax, const std::string& sUnit, char cDecimal, int nMaxTicks)
{
    if (!std::isfinite(dMin) || !std::isfinite(dMax) || dMin > dMax) {
        dMin = 0;
        dMax = 1;
    }
    if (dMin == dMax) {
        // One steady reading: a band around it.
        const double dPad = dMin == 0 ? 1.0 : std::fabs(dMin) * 0.1;
        // A steady 230 becomes 207 to 253, a steady 0 becomes -1 to 1.
        dMin -= dPad;
        dMax += dPad;
    }
    // A little room, so that a line along the highest or lowest reading
    // does not vanish in the frame; none across zero, so a positive
    // quantity gets no negative tick.
    const double dPad = (dMax - dMin) * PAD;
    dMin = dMin >= 0 && dMin - dPad < 0 ? 0 : dMin - dPad;
    dMax = dMax <= 0 && dMax + dPad > 0 ? 0 : dMax + dPad;
    double dStep = roundStep(dMax - dMin, nMaxTicks - 1);
    // Rounding outwards can add an interval: ends of -0.5 and 5.4 at step 1 would run from -1 to
    // 6, seven intervals where seven ticks allow six. The factor 1.01 lifts the raw step just
    // above the present one, so roundStep gives the next, here 2.
    while (std::ceil(dMax / dStep - 1e-9) - std::floor(dMin / dStep + 1e-9) > nMaxTicks - 1)
        dStep = roundStep(dStep * 1.01 * (nMaxTicks - 1), nMaxTicks - 1);
    const long long iFirst = std::llround(std::floor(dMin / dStep + 1e-9));
    const long long iLast = std::llround(std::ceil(dMax / dStep - 1e-9));

    Axis axis;
    // Readings from 11.8 to 12.2 are padded to 11.78 and 12.22, get the step 0.1 and an axis from
    // 11.7 to 12.3 with seven ticks.
    axis.dLow = static_cast<double>(iFirst) * dStep;
    axis.dHigh = static_cast<double>(iLast) * dStep;
    const int nDecimals = decimalsOf(dStep);
    for (long long i = iFirst; i <= iLast; ++i) {
        const double dAt = static_cast<double>(i) * dStep;
        std::string sLabel = numberText(dAt, nDecimals, cDecimal);
        if (!sUnit.empty())
            sLabel += " " + sUnit;
        axis.ticks.push_back({dAt, sLabel});
    }
    axis.sTitle = sUnit;
    return axis;
}

Axis timeAxis(double dFirst, double dLast, TimeKind kind, int nMaxTicks)
{
    Axis axis;
    // A single data line has no span; one of 1 keeps the divisions by it, here and in the drawing,
    // from being by zero.
    if (!(dLast > dFirst))
        dLast = dFirst + 1;
    axis.dLow = dFirst;
    axis.dHigh = dLast;
    const double dSpan = dLast - dFirst;

    if (kind == TimeKind::LINE) {
        const double dStep = std::max(1.0, roundStep(dSpan, nMaxTicks));
        for (double d = std::ceil(dFirst / dStep) * dStep; d <= dLast; d += dStep)
            axis.ticks.push_back({d, numberText(d, 0, '.')});
        axis.sTitle = "Datenzeile";
        return axis;
    }

    // Stays in force when even a week is too short; it is then doubled below, so 100 days get
    // steps of 14 days.
    double dStep = TIME_STEPS[std::size(TIME_STEPS) - 1];
    for (double d : TIME_STEPS) {
        // 90 minutes are 18 steps of five minutes, too many for 10, but 9 steps of ten minutes.
        if (dSpan / d <= nMaxTicks) {
            dStep = d;
            break;
        }
    }
    while (dSpan / dStep > nMaxTicks)
        dStep *= 2;

    const bool bClock = kind == TimeKind::CLOCK;
    const bool bSecondsOnly = !bClock && dSpan <= SECONDS_UP_TO;
    const bool bWithSeconds = dStep < MINUTE;
    if (bClock)
        axis.sTitle = "Uhrzeit";
    else if (bSecondsOnly)
        axis.sTitle = "Zeit seit Start [s]";
    else
        axis.sTitle = bWithSeconds ? "Zeit seit Start [min:s]" : "Zeit seit Start [h:min]";

    // The first step at or after dFirst; the tolerance keeps the tick of a log that starts right
    // on one.
    const long long iFirst = std::llround(std::ceil(dFirst / dStep - 1e-9));
    for (long long i = iFirst; static_cast<double>(i) * dStep <= dLast + 1e-9; ++i) {
        const double dAt = static_cast<double>(i) * dStep;
        std::string sLabel;
        if (bClock) {
            // Clock times count on past midnight, so whole days are taken off: 90000 seconds are
            // one o'clock of the next day.
            sLabel = clockText(std::fmod(dAt, DAY), bWithSeconds, true);
        } else if (bSecondsOnly) {
            sLabel = numberText(dAt, 0, '.');
        } else if (bWithSeconds) {
            // minutes and seconds, in the places of hours and minutes
            sLabel = clockText(dAt * 60, false, false);
        } else {
            sLabel = clockText(dAt, false, false);
        }
        axis.ticks.push_back({dAt, sLabel});
    }
    return axis;
}
