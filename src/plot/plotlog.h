#ifndef TALLYVOLT_PLOTLOG_H
#define TALLYVOLT_PLOTLOG_H

#include <string>
#include <vector>

// What the x axis counts: time since the start (#e), time of day (#t), or,
// in a log without a time column, the data lines.
enum class TimeKind { ELAPSED, CLOCK, LINE };

// One meter's column. Its values run parallel to PlotLog::times: NaN where
// the meter gave no value (a gap), +-infinity where it showed an overload.
struct Series {
    std::string sName;  // UTF-8, e.g. "COM3"
    std::string sUnit;  // UTF-8, e.g. "V" or "°C"; empty when the log names none
    std::vector<double> values;
};

// A log as read for drawing. Texts are UTF-8, whatever the log's own bytes.
struct PlotLog {
    std::string sStart;  // the header's "Start am ... Uhr", or empty
    TimeKind timeKind = TimeKind::LINE;
    // x of each good data line: seconds (since the start, or since the
    // midnight before the first line), or the data line's number.
    std::vector<double> times;
    std::vector<Series> series;
    char cDecimal = '.';  // how the log writes decimals, for the axis labels
    int nSkipped = 0;     // data lines that did not parse
    int iFirstSkipped = 0;  // the file's line number of the first of them
    // Meters whose readings changed to another quantity (V to MOhm): their
    // readings are drawn as one series per unit, and each such meter gets
    // one line of warning, in code page 850.
    std::vector<std::string> unitWarnings;
};

// Raises AppTextError when a log read into log has no data line, or when
// so few of its lines are data that it is no log of tallyvolt's (a text
// with a few numbers in it, such as a README): what follows its first
// number hardly ever reads as data lines. A log with a few broken lines
// among its data passes. sName names the log in the error.
void requireDataLines(const PlotLog& log, const std::string& sName);

#endif
