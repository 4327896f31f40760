// The ES51922 row's frame finder over any stream of bytes: it must report
// exactly the frames a plain scan finds (the earliest-ending valid windows,
// none overlapping the one before), each at the byte that ends it. Every
// frame found must read without fault, and read the same with bit 7 of its
// bytes turned, as a port at 8N1 gives the parity bit.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framesync.h"
#include "protocol.h"

namespace {

void check(bool bTrue)
{
    if (!bTrue)
        std::abort();
}

const Protocol& es51922()
{
    for (const Protocol& protocol : protocols())
        if (std::strcmp(protocol.sFamily, "es51922") == 0)
            return protocol;
    std::abort();
}

template <std::size_t N>
bool ended(const char (&text)[N])
{
    return std::memchr(text, '\0', N) != nullptr;
}

void checkReading(const Reading& reading)
{
    check(ended(reading.sUnit) && ended(reading.sCurrent) && ended(reading.sInfo) &&
          ended(reading.sDisplay));
    const std::size_t iInfo = std::strlen(reading.sInfo);
    check(std::strstr(reading.sInfo, "  ") == nullptr);
    check(iInfo == 0 || (reading.sInfo[0] != ' ' && reading.sInfo[iInfo - 1] != ' '));
    switch (reading.shown) {
    case Reading::NUMBER: check(std::isfinite(reading.dValue)); break;
    case Reading::OVERLOAD: check(std::isinf(reading.dValue)); break;
    case Reading::TEXT:
        check(std::isnan(reading.dValue) && std::strcmp(reading.sDisplay, "UL") == 0);
        break;
    default: check(false);
    }
}

bool same(const Reading& a, const Reading& b)
{
    const bool bSameValue = a.dValue == b.dValue || (std::isnan(a.dValue) && std::isnan(b.dValue));
    return a.shown == b.shown && bSameValue && std::strcmp(a.sDisplay, b.sDisplay) == 0 &&
           std::strcmp(a.sUnit, b.sUnit) == 0 &&
           std::strcmp(a.sCurrent, b.sCurrent) == 0 && std::strcmp(a.sInfo, b.sInfo) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Protocol& row = es51922();
    const std::size_t iSize = static_cast<std::size_t>(row.iFrameSize);

    std::vector<std::size_t> expected;
    std::size_t iFree = 0;  // the first byte after the last frame taken
    for (std::size_t iStart = 0; iStart + iSize <= size; ++iStart) {
        if (iStart >= iFree && row.valid(data + iStart)) {
            expected.push_back(iStart + iSize - 1);
            iFree = iStart + iSize;
        }
    }

    FrameSync sync(row);
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < size; ++i) {
        if (sync.push(data[i]) != FrameSync::COMPLETE)
            continue;
        found.push_back(i);
        check(i + 1 >= iSize);
        const unsigned char* frame = sync.frame();
        check(std::memcmp(frame, data + i + 1 - iSize, iSize) == 0);

        Reading reading;
        row.parse(frame, 0, reading);
        checkReading(reading);

        unsigned char turned[Protocol::MAX_FRAME_SIZE];
        for (std::size_t b = 0; b < iSize; ++b)
            turned[b] = static_cast<unsigned char>(frame[b] ^ 0x80);
        check(row.valid(turned));
        Reading readingTurned;
        row.parse(turned, 0, readingTurned);
        check(same(reading, readingTurned));
    }
    check(found == expected);
    return 0;
}
