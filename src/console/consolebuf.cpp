/*
 * Sends single characters through xsputn and takes a diverted stream back to its target buffer.
 */
#include "consolebuf.h"

ConsoleBuf::int_type ConsoleBuf::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
}

void restoreStream(std::ostream& stream, std::unique_ptr<ConsoleBuf>& pSlot)
{
    if (!pSlot)
        return;
    stream.flush();
    // Must precede reset(), or the stream would point at a destroyed buffer.
    stream.rdbuf(pSlot->target());
    pSlot.reset();
}
