#ifndef TALLYVOLT_TEST_BERLINTIME_H
#define TALLYVOLT_TEST_BERLINTIME_H

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "testzone.h"

// Runs each test in Berlin's time zone: one hour off UTC in winter, two in
// summer, so that a mix-up of universal and local time, or a missed change
// of daylight saving, shows in the printed text. Times are passed in, never
// read from the clock.
class BerlinTime : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string sWhy;
        bZoneSet = useBerlinZone(sWhy);
        ASSERT_TRUE(bZoneSet) << sWhy;
    }

    void TearDown() override
    {
        if (bZoneSet)
            restoreZone();
    }

private:
    bool bZoneSet = false;
};

// Instants of the tests, in seconds since 1970 UTC.
// 5 March 2024, 9:05:07 in Berlin (CET, UTC+1).
constexpr time_t MARCH_5_2024_090507 = 1709625907;
// 31 March 2024, 01:59:59 CET; one second later clocks show 03:00:00 CEST.
constexpr time_t MARCH_31_2024_015959 = 1711846799;
// 31 December 2024, 23:30 UTC: already 1 January 2025 in Berlin.
constexpr time_t DECEMBER_31_2024_2330_UTC = 1735687800;
// 9 July 2005, 12:00 in Berlin (CEST).
constexpr time_t JULY_9_2005_1200 = 1120903200;

#endif
