#ifndef TALLYVOLT_CONSOLEBUF_H
#define TALLYVOLT_CONSOLEBUF_H

#include <memory>
#include <ostream>
#include <streambuf>
#include <utility>

// What ConsoleText puts between std::cout or std::cerr and the stream's own
// buffer, the target. How text is converted on its way is the platform's
// (xsputn, in its consoletext file); this part is what every platform
// shares.
//
// Unbuffered, so that everything reaches the target in writing order: the
// data line of single-line mode and the spinner show without a line end.
class ConsoleBuf : public std::streambuf {
public:
    std::streambuf* target() const { return pTarget; }

protected:
    explicit ConsoleBuf(std::streambuf* target) : pTarget(target) {}
    // A single character goes the way of every other text: through xsputn.
    int_type overflow(int_type c) override;

    std::streambuf* const pTarget;
};

// Puts a Buf made on the stream's own buffer (and args) in front of the
// stream; pSlot keeps it while in use.
template <typename Buf, typename... Args>
void divertStream(std::ostream& stream, std::unique_ptr<ConsoleBuf>& pSlot, Args&&... args)
{
    pSlot = std::make_unique<Buf>(stream.rdbuf(), std::forward<Args>(args)...);
    stream.rdbuf(pSlot.get());
}

// Gives the stream back its own buffer, once what it holds is out; nothing
// when pSlot holds none.
void restoreStream(std::ostream& stream, std::unique_ptr<ConsoleBuf>& pSlot);

#endif
