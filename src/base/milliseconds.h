#ifndef TALLYVOLT_MILLISECONDS_H
#define TALLYVOLT_MILLISECONDS_H

// A time to the millisecond: for a point in time the milliseconds since
// 1 January 1970 UTC, for an elapsed time the milliseconds since its start.
// A type of its own, so that it is never taken for seconds.
struct Milliseconds {
    long long iValue;

    // The whole seconds, rounded down also before 1970 (so that the last
    // millisecond before midnight is still the old day), and the
    // milliseconds after them, 0 to 999.
    long long wholeSeconds() const
    {
        return iValue / 1000 - (iValue % 1000 < 0 ? 1 : 0);
    }
    int millisAfter() const { return static_cast<int>(iValue - wholeSeconds() * 1000); }
};

#endif
