/*
 * Swaps a stream's buffer for its own and puts the old one back on destruction, so nested captures
 * must end in reverse order.
 */
#ifndef TALLYVOLT_TEST_STREAMCAPTURE_H
#define TALLYVOLT_TEST_STREAMCAPTURE_H

#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

// Collects what is written to a standard stream while it lives.
class StreamCapture {
public:
    explicit StreamCapture(std::ostream& os) : os(os), pOld(os.rdbuf(buffer.rdbuf())) {}
    ~StreamCapture() { os.rdbuf(pOld); }
    StreamCapture(const StreamCapture&) = delete;
    StreamCapture& operator=(const StreamCapture&) = delete;

    std::string text() const { return buffer.str(); }

private:
    std::ostream& os;
    // Must stay declared before pOld, whose initialiser already uses it.
    std::ostringstream buffer;
    std::streambuf* pOld;
};

#endif
