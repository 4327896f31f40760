#ifndef TALLYVOLT_MILLISECONDS_H
#define TALLYVOLT_MILLISECONDS_H

// A time to the millisecond: for a point in time the milliseconds since
// 1 January 1970 UTC, for an elapsed time the milliseconds since its start.
// A type of its own, so that it is never taken for seconds.
struct Milliseconds {
    long long iValue;
};

#endif
