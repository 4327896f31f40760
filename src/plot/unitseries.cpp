/*
 * Sorts a log's readings into curves by column and quantity, writing straight into the PlotLog it
 * was given. Columns come first, in the order that iColumn counts them; each line then appends one
 * slot to every series, with NaN as the gap. A series is known by its index in log.series, and
 * finish can shift those indices, so it comes last.
 */
#include "unitseries.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "textcode.h"
#include "valuetext.h"

namespace {

// The meter's "my" for micro stands in for the letter the console lacks;
// the chart has it.
std::string unitText(std::string_view unit, bool bUtf8)
{
    // A bare "my" stays as it is; "myA" becomes "µA".
    if (unit.size() > 2 && unit.substr(0, 2) == "my")
        return "\xc2\xb5" + toUtf8(unit.substr(2), bUtf8);
    return toUtf8(unit, bUtf8);
}

}  // namespace

void UnitSeries::addColumn(std::string sName, std::string_view unit)
{
    Series series;
    series.sName = std::move(sName);
    series.sUnit = unitText(unit, bUtf8);
    // A column that turns up late has a gap in every line before it.
    series.values.assign(log.times.size(), std::numeric_limits<double>::quiet_NaN());
    seriesOf.push_back({{std::string(unit), log.series.size()}});
    log.series.push_back(std::move(series));
}

void UnitSeries::addLine(const std::vector<ColumnReading>& readings)
{
    for (Series& series : log.series)
        series.values.push_back(std::numeric_limits<double>::quiet_NaN());
    for (const ColumnReading& reading : readings) {
        double dFactor = 1.0;
        const size_t iSeries = seriesFor(reading, dFactor);
        // 500 mV in a series in V gets the factor 1e-3 and is stored as 0.5.
        log.series[iSeries].values.back() = reading.dValue * dFactor;
    }
}

void UnitSeries::finish()
{
    std::vector<bool> keep(log.series.size(), true);
    for (std::vector<UnitOfSeries>& column : seriesOf) {
        // Copied before the erase: the header's series may go, and the survivor, say "U (MOhm)",
        // then gets the plain "U" back.
        const std::string sName = log.series[column.front().iSeries].sName;
        if (column.size() > 1) {
            for (const UnitOfSeries& s : column)
                keep[s.iSeries] = hasReading(s.iSeries);
            column.erase(std::remove_if(column.begin(), column.end(),
                                        [&](const UnitOfSeries& s) { return !keep[s.iSeries]; }),
                         column.end());
        }
        if (column.size() == 1) {
            log.series[column.front().iSeries].sName = sName;
            continue;
        }
        std::string sUnits;
        for (const UnitOfSeries& s : column)
            sUnits += (sUnits.empty() ? "" : ", ") + toCp850(log.series[s.iSeries].sUnit);
        log.unitWarnings.push_back(toCp850(sName) + " wechselt die Einheit (" + sUnits +
                                   "): eine Kurve je Einheit");
    }
    std::vector<Series> kept;
    for (size_t i = 0; i < log.series.size(); ++i) {
        if (keep[i])
            kept.push_back(std::move(log.series[i]));
    }
    log.series = std::move(kept);
}

size_t UnitSeries::seriesFor(const ColumnReading& reading, double& dFactor)
{
    std::vector<UnitOfSeries>& column = seriesOf[reading.iColumn];
    for (const UnitOfSeries& s : column) {
        // A missing unit on either side matches unscaled, so a reading without one joins the
        // column's first series.
        dFactor = reading.unit.empty() || s.unit.empty() ? 1.0 : unitFactor(reading.unit, s.unit);
        if (dFactor != 0.0)
            return s.iSeries;
    }
    dFactor = 1.0;
    const Series& first = log.series[column.front().iSeries];
    Series series;
    series.sName = first.sName + " (" + unitText(reading.unit, bUtf8) + ")";
    series.sUnit = unitText(reading.unit, bUtf8);
    // The first series already has this line's slot, so the new one starts level with it and
    // addLine can fill its back().
    series.values.assign(first.values.size(), std::numeric_limits<double>::quiet_NaN());
    column.push_back({std::string(reading.unit), log.series.size()});
    log.series.push_back(std::move(series));
    return column.back().iSeries;
}

bool UnitSeries::hasReading(size_t iSeries) const
{
    // An overload is stored as infinity and counts as a reading; only NaN is a gap.
    const std::vector<double>& values = log.series[iSeries].values;
    return std::any_of(values.begin(), values.end(), [](double d) { return !std::isnan(d); });
}
