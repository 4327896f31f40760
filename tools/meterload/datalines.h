#ifndef METERLOAD_DATALINES_H
#define METERLOAD_DATALINES_H

#include <string>
#include <vector>

// A default data line: number, elapsed time, then per meter the value and
// its unit; both empty for a meter whose silence has been told.
struct DataLine {
    static constexpr long NONE = -1;  // a silent meter's: no count is below 0
    long iNumber = 0;
    double dElapsed = -1;  // seconds, from hh:mm:ss; -1 if not so written
    std::vector<long> values;
};

// False for any other line (the header, a message).
bool parseDataLine(const std::string& sText, DataLine& line);

// The data lines of a text, such as the log file.
std::vector<DataLine> dataLinesOf(const std::string& sText);

// A counting meter shows its frame's number modulo 10000; this gives the
// number itself, from the values of one meter's column in line order.
class FrameNumbers {
public:
    long next(long iShown);

private:
    long iLast = -1;
};

#endif
