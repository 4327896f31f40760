// The FS9922 row in the frame finder over any stream of bytes. The frames
// found must be exactly what a plain scan finds: the earliest-ending valid
// windows that do not overlap the frame before. A fits that refused the
// beginning of a valid window would lose that frame here. Every frame found
// must read, for every model of the row, as a reading whose texts end
// within their arrays and whose unit is one the program knows.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framesync.h"
#include "protocol.h"
#include "units.h"

namespace {

void check(bool bTrue)
{
    if (!bTrue)
        std::abort();
}

const Protocol& fs9922Row()
{
    for (const Protocol& protocol : protocols())
        if (std::strcmp(protocol.sFamily, "fs9922") == 0)
            return protocol;
    std::abort();
}

template <std::size_t N>
bool terminated(const char (&text)[N])
{
    return std::memchr(text, '\0', N) != nullptr;
}

bool knownUnit(const char* sUnit)
{
    const char* prefixes[] = {"", units::NANO, units::MICRO, units::MILLI, units::KILO, units::MEGA};
    const char* names[] = {"",          units::VOLT,  units::AMPERE,  units::OHM,
                           units::FARAD, units::HERTZ, units::PERCENT, units::HFE,
                           units::CELSIUS, units::FAHRENHEIT};
    for (const char* pPrefix : prefixes)
        for (const char* pName : names)
            if (std::string(pPrefix) + pName == sUnit)
                return true;
    return false;
}

// Single spaces between words the program knows, a bar graph's count.
bool knownInfo(const char* sInfo)
{
    const char* words[] = {units::AUTO, units::HOLD, units::REL,   units::MAX,  units::MIN,
                           units::BEEP, units::DIODE, units::BATT, units::APO,  units::Z1,
                           units::Z2,   units::Z3,   units::Z4};
    const std::string sAll(sInfo);
    size_t iStart = 0;
    while (iStart < sAll.size()) {
        size_t iEnd = sAll.find(' ', iStart);
        if (iEnd == std::string::npos)
            iEnd = sAll.size();
        const std::string sWord = sAll.substr(iStart, iEnd - iStart);
        bool bKnown = false;
        for (const char* pWord : words)
            bKnown = bKnown || sWord == pWord;
        const std::string sBar = units::BAR;
        if (!bKnown && sWord.compare(0, sBar.size(), sBar) == 0) {
            std::string sCount = sWord.substr(sBar.size());
            if (!sCount.empty() && sCount[0] == '-')
                sCount.erase(0, 1);
            bKnown = !sCount.empty() && sCount.size() <= 3 &&
                     sCount.find_first_not_of("0123456789") == std::string::npos;
        }
        if (!bKnown)
            return false;
        iStart = iEnd + 1;
    }
    return sAll.empty() || sAll.back() != ' ';
}

void checkReading(const Reading& reading)
{
    check(terminated(reading.sUnit));
    check(terminated(reading.sCurrent));
    check(terminated(reading.sInfo));
    check(knownUnit(reading.sUnit));
    check(knownInfo(reading.sInfo));
    check(std::strcmp(reading.sCurrent, "") == 0 || std::strcmp(reading.sCurrent, units::DC) == 0 ||
          std::strcmp(reading.sCurrent, units::AC) == 0);
    // Four digits with at most three behind the point.
    if (reading.shown == Reading::NUMBER)
        check(std::fabs(reading.dValue) <= 9999.0);
    else
        check(reading.shown == Reading::OVERLOAD && std::isinf(reading.dValue));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Protocol& row = fs9922Row();
    const size_t iSize = static_cast<size_t>(row.iFrameSize);

    std::vector<size_t> validEnds;
    size_t iFree = 0;  // where the next frame may begin
    for (size_t i = 0; i + iSize <= size; ++i) {
        // i is the window's first byte; the earliest end wins, so windows
        // are tried in the order of their ends, which is the order of i.
        if (i >= iFree && row.valid(data + i)) {
            validEnds.push_back(i + iSize - 1);
            iFree = i + iSize;
        }
    }

    FrameSync sync(row);
    std::vector<size_t> found;
    for (size_t i = 0; i < size; ++i) {
        if (sync.push(data[i]) != FrameSync::COMPLETE)
            continue;
        found.push_back(i);
        check(std::memcmp(sync.frame(), data + i + 1 - iSize, iSize) == 0);
        const MeterKind family{&row, nullptr};
        checkReading(readingOf(family, sync.frame()));
        for (const MeterModel& model : row.models)
            checkReading(readingOf(MeterKind{&row, &model}, sync.frame()));
    }
    check(found == validEnds);
    return 0;
}
