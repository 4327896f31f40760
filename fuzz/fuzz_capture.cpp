// A port's capture while it is probed for the kinds that share its line,
// over an arbitrary byte stream.
//
// Input: one byte whose low bits pick the kinds probed together (bit 0 the
// table's first kind, bit 1 its second, ...; none picked means all of the
// first one's line), then the stream the line delivers. Every reading the
// capture reports must be the decoding of a valid frame of its kind that
// ends at that byte, and once a kind is found no other may follow.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "capture.h"
#include "protocol.h"

namespace {

void check(bool bHolds)
{
    if (!bHolds)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::vector<Protocol>& table = protocols();
    const SerialLine& line = table.front().line;
    std::vector<MeterKind> kinds;
    for (std::size_t i = 0; i < table.size() && i < 8; ++i)
        if ((data[0] >> i & 1) != 0 && table[i].line.sameFraming(line))
            kinds.push_back(MeterKind{&table[i], nullptr});
    if (kinds.empty())
        for (const Protocol& protocol : table)
            if (protocol.line.sameFraming(line))
                kinds.push_back(MeterKind{&protocol, nullptr});

    FrameCapture capture(kinds);
    const Protocol* pFound = nullptr;
    for (size_t i = 1; i < size; ++i) {
        if (!capture.push(data[i]))
            continue;
        const Protocol& protocol = *capture.kind().pProtocol;
        check(pFound == nullptr || pFound == &protocol);
        pFound = &protocol;
        const size_t iSize = static_cast<size_t>(protocol.iFrameSize);
        check(i + 1 >= 1 + iSize);
        const unsigned char* pFrame = data + i + 1 - iSize;
        check(protocol.valid(pFrame));
        const Reading expected = readingOf(capture.kind(), pFrame);
        const Reading& got = capture.reading();
        check(std::memcmp(&expected.dValue, &got.dValue, sizeof got.dValue) == 0);
        check(std::strcmp(expected.sUnit, got.sUnit) == 0);
        check(std::strcmp(expected.sInfo, got.sInfo) == 0);
        check(std::strcmp(expected.sCurrent, got.sCurrent) == 0);
    }
    return 0;
}
