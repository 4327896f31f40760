// The frame finder of the ports' readers over any stream of bytes: it must
// report exactly the whole frames in it (14 bytes whose high nibbles count
// 1 to 14), each at the byte that ends it, and nothing else. A frame start
// can stand only at position 1, so no whole frame can hide inside another
// attempt: the oracle is a plain scan of the stream.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framesync.h"

namespace {

bool wholeFrameAt(const uint8_t* p)
{
    for (int i = 0; i < FrameSync::FRAME_SIZE; ++i)
        if (!FrameSync::inPlace(p[i], i + 1))
            return false;
    return true;
}

void check(bool bTrue)
{
    if (!bTrue)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<size_t> wholeEnds;
    for (size_t i = 0; i + FrameSync::FRAME_SIZE <= size; ++i)
        if (wholeFrameAt(data + i))
            wholeEnds.push_back(i + FrameSync::FRAME_SIZE - 1);

    FrameSync sync;
    std::vector<size_t> found;
    int nDroppedInARow = 0;
    for (size_t i = 0; i < size; ++i) {
        const FrameSync::Step step = sync.push(data[i]);
        if (step == FrameSync::COMPLETE) {
            found.push_back(i);
            check(std::memcmp(sync.frame(), data + i + 1 - FrameSync::FRAME_SIZE,
                              FrameSync::FRAME_SIZE) == 0);
        }
        // It gives up once after MAX_DROPPED bytes without a start, not
        // before and not never.
        nDroppedInARow = step == FrameSync::SEARCHING ? nDroppedInARow + 1 : 0;
        check(nDroppedInARow < FrameSync::MAX_DROPPED);
    }
    check(found == wholeEnds);
    return 0;
}
