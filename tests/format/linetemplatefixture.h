#ifndef TALLYVOLT_TEST_LINETEMPLATEFIXTURE_H
#define TALLYVOLT_TEST_LINETEMPLATEFIXTURE_H

#include <list>
#include <sstream>
#include <string>

#include "berlintime.h"
#include "frameencoder.h"
#include "linetemplate.h"

namespace {

time_t tClock;
time_t fixedClock()
{
    return tClock;
}

// Meters that show what a test gives them; tags outside a block refer to
// the first one added. Every expansion runs on 5 March 2024 at 9:05:07.
class LineTemplateTest : public BerlinTime {
protected:
    void SetUp() override
    {
        BerlinTime::SetUp();
        tClock = MARCH_5_2024_090507;
    }

    Dt9062& addMeter(const Display& display)
    {
        meters.emplace_back();
        Dt9062& meter = meters.back();
        Frame frame = encodeFrame(display);
        EXPECT_TRUE(meter.setFrame(frame.data()));
        meter.setStarttime(tClock - 65);
        meterList.push_back(&meter);
        return meter;
    }

    // The whole output, NULs included.
    std::string expand(const char* pTemplate, bool* pbReachedEnd = nullptr)
    {
        std::ostringstream ss;
        bool bReachedEnd = parseLine(ss, pTemplate, meterList.begin(), meterList.end(), fixedClock);
        if (pbReachedEnd != nullptr)
            *pbReachedEnd = bReachedEnd;
        return ss.str();
    }

    std::list<Dt9062> meters;
    Dt9062List meterList;
};

}  // namespace

#endif
