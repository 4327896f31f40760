/*
 * Turns tab-separated text lines into a number, elapsed seconds and whole values, and rebuilds
 * running frame numbers from values that wrap at 10000. A FrameNumbers remembers the last number
 * it gave, so it must be fed a single column in line order.
 */
#include "datalines.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

double secondsOf(const std::string& sTime)
{
    int h = 0, m = 0, sec = 0;
    char cEnd = 0;
    // The %c catches trailing text: "00:01:05" fills three fields and gives 65, "00:01:05x" fills
    // four and gives -1.
    if (std::sscanf(sTime.c_str(), "%d:%d:%d%c", &h, &m, &sec, &cEnd) != 3)
        return -1;
    return h * 3600.0 + m * 60.0 + sec;
}

}  // namespace

bool parseDataLine(const std::string& sText, DataLine& line)
{
    // Callers reuse one DataLine for many lines, so the values of the line before must go.
    line.values.clear();
    std::vector<std::string> fields;
    std::stringstream ss(sText);
    std::string sField;
    while (std::getline(ss, sField, '\t'))
        fields.push_back(sField);
    if (fields.size() < 3 || fields[0].empty() ||
        fields[0].find_first_not_of("0123456789") != std::string::npos)
        return false;
    line.iNumber = std::atol(fields[0].c_str());
    line.dElapsed = secondsOf(fields[1]);
    for (size_t i = 2; i < fields.size(); ++i) {
        // The unit beside each value holds no digit; a silent meter's value
        // and unit are both empty.
        if (fields[i].find_first_not_of(' ') == std::string::npos && i + 1 < fields.size() &&
            fields[i + 1].empty()) {
            line.values.push_back(DataLine::NONE);
            ++i;
            continue;
        }
        if (fields[i].find_first_of("0123456789") == std::string::npos)
            continue;
        line.values.push_back(std::lround(std::atof(fields[i].c_str())));
    }
    return true;
}

std::vector<DataLine> dataLinesOf(const std::string& sText)
{
    std::vector<DataLine> lines;
    std::stringstream ss(sText);
    std::string sLine;
    DataLine line;
    while (std::getline(ss, sLine)) {
        if (!sLine.empty() && sLine.back() == '\r')
            sLine.pop_back();
        if (parseDataLine(sLine, line))
            lines.push_back(line);
    }
    return lines;
}

long FrameNumbers::next(long iShown)
{
    // Moves forward by the distance modulo 10000: after 9998, a shown 3 gives -9995, then 5, so
    // iLast becomes 10003. An unchanged value adds 0.
    iLast = iLast < 0 ? iShown : iLast + ((iShown - iLast % 10000) % 10000 + 10000) % 10000;
    return iLast;
}
