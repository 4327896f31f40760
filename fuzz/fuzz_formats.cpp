// The number, date and time formats, and printing with them.
//
// Input: number ';' time ';' format, for example "12.34;1709625907;8,3)".
// The number is read by strtod (so "nan", "inf" and "1e308" work), the time
// in seconds by strtoll; the format is the rest of the input and goes to
// all three formatters.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "formatteddate.h"
#include "formattednumber.h"
#include "formattedtime.h"

namespace {

// What setFormat reported must describe the text it was given.
template <typename Formatter>
void checkFormat(const Formatter& formatter, bool bAccepted, const char* pFormat)
{
    size_t nStored = std::strlen(formatter.getFormat());
    if (nStored > 11)
        std::abort();
    if (!bAccepted)
        return;
    if (static_cast<size_t>(formatter.getFormatLength()) > std::strlen(pFormat) ||
        std::strncmp(formatter.getFormat(), pFormat, nStored) != 0)
        std::abort();
}

template <typename Formatter>
void checkPrinted(Formatter& formatter)
{
    std::ostringstream os;
    os << formatter;
    std::string streamed = os.str();
    const char* pText = formatter.str();
    size_t nText = std::strlen(pText);
    if (nText > 23 || streamed.compare(0, nText, pText) != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size);
    std::string::size_type first = input.find(';');
    std::string::size_type second =
        first == std::string::npos ? std::string::npos : input.find(';', first + 1);
    if (second == std::string::npos)
        return 0;
    double number = std::strtod(input.substr(0, first).c_str(), nullptr);
    time_t t = static_cast<time_t>(std::strtoll(input.substr(first + 1, second - first - 1).c_str(), nullptr, 10));

    // A block of exactly the format's size, so that a read past its end shows.
    std::string format = input.substr(second + 1);
    std::unique_ptr<char[]> pFormat(new char[format.size() + 1]);
    std::memcpy(pFormat.get(), format.c_str(), format.size() + 1);

    FormattedNumber fn;
    bool bNumber = fn.setFormat(pFormat.get());
    if (bNumber != (fn.getFormatLength() > 0))
        std::abort();
    checkFormat(fn, bNumber, pFormat.get());
    fn(number);
    checkPrinted(fn);

    FormattedTime ts;
    checkFormat(ts, ts.setFormat(pFormat.get()), pFormat.get());
    ts(t);
    checkPrinted(ts);

    FormattedDate ds;
    checkFormat(ds, ds.setFormat(pFormat.get()), pFormat.get());
    ds(t);
    checkPrinted(ds);
    return 0;
}
