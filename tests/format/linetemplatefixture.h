#ifndef TALLYVOLT_TEST_LINETEMPLATEFIXTURE_H
#define TALLYVOLT_TEST_LINETEMPLATEFIXTURE_H

#include <list>
#include <sstream>
#include <string>

#include "berlintime.h"
#include "frameencoder.h"
#include "linetemplate.h"

namespace {

Millis tClock;
inline Millis fixedClock()
{
    return tClock;
}

// What a line shows of an expected text written as the stream once held
// it: the text up to its first NUL, which ended it there.
inline std::string shown(const std::string& sExpected)
{
    return sExpected.substr(0, sExpected.find('\0'));
}

// Meters that show what a test gives them; tags outside a block refer to
// the first one added. Every expansion runs on 5 March 2024 at 9:05:07.
class LineTemplateTest : public BerlinTime {
protected:
    void SetUp() override
    {
        BerlinTime::SetUp();
        tClock = MARCH_5_2024_090507 * 1000LL;
    }

    Meter& addMeter(const Display& display)
    {
        meters.emplace_back();
        Meter& meter = meters.back();
        Frame frame = encodeFrame(display);
        EXPECT_TRUE(meter.setFrame(frame.data()));
        meter.setStarttime(tClock - 65000);
        meterList.push_back(&meter);
        return meter;
    }

    // The line's text; its running numbers are then taken.
    std::string expand(const char* pTemplate, bool* pbReachedEnd = nullptr)
    {
        const RenderedLine line = renderLine(pTemplate, meterList.begin(), meterList.end(),
                                             LineTimes{tClock, tClock});
        line.commit();
        if (pbReachedEnd != nullptr)
            *pbReachedEnd = line.bReachedEnd;
        return line.sText;
    }

    std::list<Meter> meters;
    MeterList meterList;
};

}  // namespace

#endif
