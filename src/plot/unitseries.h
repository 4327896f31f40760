#ifndef TALLYVOLT_UNITSERIES_H
#define TALLYVOLT_UNITSERIES_H

#include <string>
#include <string_view>
#include <vector>

#include "plotlog.h"

// One reading of a data line: its column, value and unit as the log
// writes it (empty when it names none).
struct ColumnReading {
    size_t iColumn;
    double dValue;
    std::string_view unit;
};

// The series of a log's columns, one per quantity a column's readings
// come in: an autoranging meter's mV go into its series in V, but a meter
// turned from volts to resistance gets a second series in MOhm, so that no
// reading is drawn under a unit it was not measured in. Units are taken
// as the log writes them: in UTF-8 (bUtf8) or code page 850.
class UnitSeries {
public:
    UnitSeries(PlotLog& log, bool bUtf8) : log(log), bUtf8(bUtf8) {}

    void addColumn(std::string sName, std::string_view unit);
    // After the line's time: every series gets a value or a gap.
    void addLine(const std::vector<ColumnReading>& readings);
    // Drops a column's series that has no reading, when the column has
    // others (its header named a unit none of its readings came in), and
    // words the warning for each column left with more than one.
    void finish();

private:
    struct UnitOfSeries {
        std::string unit;  // as the log writes it
        size_t iSeries;
    };

    size_t seriesFor(const ColumnReading& reading, double& dFactor);
    bool hasReading(size_t iSeries) const;

    PlotLog& log;
    bool bUtf8;
    std::vector<std::vector<UnitOfSeries>> seriesOf;  // by column
};

#endif
