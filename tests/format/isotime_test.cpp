#include "isotime.h"

#include <gtest/gtest.h>

#include "berlintime.h"

namespace {

using IsoTimeTest = BerlinTime;

// The offset is that of the moment shown, so a line in summer and one in
// winter each say where they stand.
TEST_F(IsoTimeTest, LocalTimeWithMillisecondsAndTheOffsetOfThatMoment)
{
    const struct {
        long long iMs;
        const char* pText;
    } cases[] = {
        {MARCH_5_2024_090507 * 1000LL + 123, "2024-03-05T09:05:07.123+01:00"},
        {MARCH_5_2024_090507 * 1000LL + 7, "2024-03-05T09:05:07.007+01:00"},
        {MARCH_31_2024_015959 * 1000LL + 999, "2024-03-31T01:59:59.999+01:00"},
        {(MARCH_31_2024_015959 + 1) * 1000LL, "2024-03-31T03:00:00.000+02:00"},
        // Already the new year in Berlin, not yet in UTC.
        {DECEMBER_31_2024_2330_UTC * 1000LL, "2025-01-01T00:30:00.000+01:00"},
        {0, "1970-01-01T01:00:00.000+01:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pText);
        EXPECT_EQ(isoLocalTime(Milliseconds{c.iMs}), c.pText);
    }
}

}  // namespace
