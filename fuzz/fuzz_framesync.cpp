// The frame finder over any stream of bytes, for the table's first kind,
// whose frames cannot overlap (byte n carries n in its high nibble): it
// must report exactly the whole frames in it, each at the byte that ends
// it, and nothing else. The oracle is a plain scan of the stream.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framesync.h"

namespace {

void check(bool bTrue)
{
    if (!bTrue)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Protocol& protocol = protocols().front();
    const size_t iSize = static_cast<size_t>(protocol.iFrameSize);
    std::vector<size_t> wholeEnds;
    for (size_t i = 0; i + iSize <= size; ++i)
        if (protocol.valid(data + i) && (wholeEnds.empty() || i > wholeEnds.back()))
            wholeEnds.push_back(i + iSize - 1);

    FrameSync sync(protocol);
    std::vector<size_t> found;
    for (size_t i = 0; i < size; ++i) {
        if (sync.push(data[i]) != FrameSync::COMPLETE)
            continue;
        found.push_back(i);
        check(std::memcmp(sync.frame(), data + i + 1 - iSize, iSize) == 0);
    }
    check(found == wholeEnds);
    return 0;
}
