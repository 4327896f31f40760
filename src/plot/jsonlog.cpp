/*
 * Reads a log of one JSON object per line into a PlotLog. For each usable line, readJsonLog
 * records the elapsed time and passes the readings to UnitSeries, which must know a column before
 * a reading refers to it and is finished after the last line. Unusable lines are counted and
 * passed over, while a log without any drawable number ends in an exception. The date functions
 * serve only to work out the start time from the first usable line.
 */
#include "jsonlog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "apperror.h"
#include "jsonvalue.h"
#include "unitseries.h"

// Error texts are bytes of code page 850: \x84 is a-umlaut.

namespace {

// The longest elapsed time a text log can write (999999999:59:59), and so
// the axis is made for; no run comes near it.
constexpr double MAX_ELAPSED = 3.6e12;

// Strips '\r' too, so lines ending in CR LF read the same. The result is a view into the caller's
// text.
std::string_view withoutBlanks(std::string_view text)
{
    const size_t iFirst = text.find_first_not_of(" \t\r");
    if (iFirst == std::string_view::npos)
        return {};
    const size_t iLast = text.find_last_not_of(" \t\r");
    return text.substr(iFirst, iLast - iFirst + 1);
}

// Null when the member is missing or is no string. The pointer leads into object and is good only
// as long as that lives.
const std::string* textOf(const JsonValue& object, std::string_view name)
{
    const JsonValue* pValue = object.member(name);
    return pValue && pValue->kind == JsonValue::STRING ? &pValue->sValue : nullptr;
}

bool isTrue(const JsonValue& object, std::string_view name)
{
    const JsonValue* pValue = object.member(name);
    return pValue && pValue->kind == JsonValue::BOOLEAN && pValue->bValue;
}

// Days since 1 January 1970 of a date of the Gregorian calendar, and back.
long long daysOf(int iYear, int iMonth, int iDay)
{
    // The year is taken to begin in March, so that a leap day is its last day and shifts no other
    // month.
    const int y = iYear - (iMonth <= 2 ? 1 : 0);
    // Eras are 400 years of 146097 days. Integer division rounds towards zero, so 399 is taken off
    // first to round down for negative years.
    const int iEra = (y >= 0 ? y : y - 399) / 400;
    const int iYearOfEra = y - iEra * 400;
    // (153 * m + 2) / 5 gives the days before month m, with March as 0: 0, 31, 61, 92.
    const int iDayOfYear = (153 * (iMonth + (iMonth > 2 ? -3 : 9)) + 2) / 5 + iDay - 1;
    const int iDayOfEra = iYearOfEra * 365 + iYearOfEra / 4 - iYearOfEra / 100 + iDayOfYear;
    // Traced for 1 January 1970: year 1969, era 4, year of era 369, day of year 306, day of era
    // 135080. 4 * 146097 + 135080 is 719468, so the result is 0.
    return static_cast<long long>(iEra) * 146097 + iDayOfEra - 719468;
}

void dateOf(long long nDays, int& iYear, int& iMonth, int& iDay)
{
    nDays += 719468;
    const long long iEra = (nDays >= 0 ? nDays : nDays - 146096) / 146097;
    const long long iDayOfEra = nDays - iEra * 146097;
    // Takes the leap days out before dividing by 365; otherwise the last day of a leap year could
    // fall into the next year.
    const long long iYearOfEra =
        (iDayOfEra - iDayOfEra / 1460 + iDayOfEra / 36524 - iDayOfEra / 146096) / 365;
    const long long iDayOfYear = iDayOfEra - (365 * iYearOfEra + iYearOfEra / 4 - iYearOfEra / 100);
    // The inverse of the month formula in daysOf: 0 is March, 10 is January. January and February
    // then belong to the following calendar year.
    const long long mp = (5 * iDayOfYear + 2) / 153;
    iDay = static_cast<int>(iDayOfYear - (153 * mp + 2) / 5 + 1);
    iMonth = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    iYear = static_cast<int>(iYearOfEra + iEra * 400 + (iMonth <= 2 ? 1 : 0));
}

// "Start am 5.3.2024 um 09:05:07 Uhr", as a text log's header says it:
// the line's local time ("2024-03-05T09:05:07.123+01:00") less the
// seconds elapsed. Empty when the time is not of that form.
std::string startText(const std::string& sTime, double dElapsed)
{
    int iYear = 0, iMonth = 0, iDay = 0, iHour = 0, iMinute = 0, iSecond = 0, iMillis = 0;
    // Six fields are enough: without milliseconds iMillis stays 0. The offset from UTC is not
    // read, so the start is in the line's own local time. !(dElapsed >= 0) also turns away NaN.
    if (std::sscanf(sTime.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3d", &iYear, &iMonth, &iDay, &iHour,
                    &iMinute, &iSecond, &iMillis) < 6
        || iMonth < 1 || iMonth > 12 || iDay < 1 || iDay > 31 || !(dElapsed >= 0)
        || dElapsed > 1e9)
        return {};
    // A line at 00:00:01.000 with 2.5 s elapsed started 1.5 s before midnight, shown as 23:59:58
    // on the day before.
    const long long iMs = ((daysOf(iYear, iMonth, iDay) * 24 + iHour) * 60 + iMinute) * 60000LL
                          + iSecond * 1000LL + iMillis - std::llround(dElapsed * 1000);
    // Rounds down, for moments before 1970: -1500 ms gives -1 by division and -2 after the
    // correction.
    const long long iSeconds = iMs / 1000 - (iMs % 1000 < 0 ? 1 : 0);
    const long long nDays = iSeconds / 86400 - (iSeconds % 86400 < 0 ? 1 : 0);
    const long long iOfDay = iSeconds - nDays * 86400;
    dateOf(nDays, iYear, iMonth, iDay);
    char sText[64];
    std::snprintf(sText, sizeof sText, "Start am %d.%d.%d um %02lld:%02lld:%02lld Uhr", iDay, iMonth,
                  iYear, iOfDay / 3600, iOfDay / 60 % 60, iOfDay % 60);
    return sText;
}

// NaN stands for no reading. An infinity, as an overload gives, counts as a value, so a meter that
// only ever overloaded keeps its series.
bool hasValue(const Series& series)
{
    return std::any_of(series.values.begin(), series.values.end(),
                       [](double d) { return !std::isnan(d); });
}

}  // namespace

// Looks only at the first character that is not blank and parses nothing, so a true result does
// not mean that the lines can be read.
bool isJsonLog(std::string_view text)
{
    const size_t iFirst = text.find_first_not_of(" \t\r\n");
    return iFirst != std::string_view::npos && text[iFirst] == '{';
}

PlotLog readJsonLog(std::string_view text, const std::string& sName)
{
    PlotLog log;
    log.timeKind = TimeKind::ELAPSED;
    UnitSeries unitSeries(log, true);
    size_t nColumns = 0;
    std::vector<ColumnReading> readings;
    int iNumber = 0;
    for (size_t iStart = 0; iStart < text.size();) {
        size_t iEnd = text.find('\n', iStart);
        // A last line without a line end is read too; iStart then lies past the size and the loop
        // stops.
        if (iEnd == std::string_view::npos)
            iEnd = text.size();
        const std::string_view line = withoutBlanks(text.substr(iStart, iEnd - iStart));
        iStart = iEnd + 1;
        // Counted before blank lines are passed over, so that iFirstSkipped is the line's number
        // in the file, from 1.
        ++iNumber;
        if (line.empty())
            continue;
        JsonValue object;
        const bool bObject = parseJson(line, object) && object.kind == JsonValue::OBJECT;
        // A summary is an expected part of the log and does not count as skipped.
        if (bObject && object.member("summary"))
            continue;
        const JsonValue* pMeters = bObject ? object.member("meters") : nullptr;
        const JsonValue* pElapsed = bObject ? object.member("elapsed") : nullptr;
        // The null tests must precede the uses of the pointers. An empty "meters" array passes:
        // its line has a time but no readings.
        if (!pMeters || pMeters->kind != JsonValue::ARRAY || !pElapsed
            || pElapsed->kind != JsonValue::NUMBER || !(pElapsed->dValue >= 0)
            || pElapsed->dValue > MAX_ELAPSED) {
            if (log.nSkipped++ == 0)
                log.iFirstSkipped = iNumber;
            continue;
        }
        readings.clear();
        for (size_t k = 0; k < pMeters->items.size(); ++k) {
            const JsonValue& meter = pMeters->items[k];
            const std::string* pUnit = textOf(meter, "unit");
            const std::string_view unit = pUnit ? std::string_view(*pUnit) : std::string_view();
            // Columns go by position in the array, not by port. When a line lists more meters than
            // those before it, the extra ones get columns here: after lines of two meters, a third
            // opens column 2. This precedes the stale test, so a stale meter still has its column
            // and k stays at most nColumns.
            if (k == nColumns) {
                const std::string* pPort = textOf(meter, "port");
                unitSeries.addColumn(pPort ? *pPort : "Spalte " + std::to_string(k + 1), unit);
                ++nColumns;
            }
            if (isTrue(meter, "stale"))
                continue;
            const JsonValue* pValue = meter.member("value");
            const std::string* pOverload = textOf(meter, "overload");
            // A number wins over an overload mark. With neither, the meter adds no reading for
            // this line.
            if (pValue && pValue->kind == JsonValue::NUMBER) {
                readings.push_back({k, pValue->dValue, unit});
            } else if (pOverload && (*pOverload == "+" || *pOverload == "-")) {
                const double dInfinity = std::numeric_limits<double>::infinity();
                readings.push_back({k, *pOverload == "-" ? -dInfinity : dInfinity, unit});
            }
        }
        // Empty times mark the first usable line, so this must come before the push_back below.
        if (log.times.empty()) {
            const std::string* pTime = textOf(object, "time");
            log.sStart = pTime ? startText(*pTime, pElapsed->dValue) : std::string();
        }
        // Each usable line adds one time and one addLine call, even with no readings, which keeps
        // the two in step.
        log.times.push_back(pElapsed->dValue);
        unitSeries.addLine(readings);
    }
    requireDataLines(log, sName);
    unitSeries.finish();
    // A meter that showed no number all the run has nothing to draw.
    log.series.erase(std::remove_if(log.series.begin(), log.series.end(),
                                    [](const Series& series) { return !hasValue(series); }),
                     log.series.end());
    // Reached, for example, when the lines were readable but each meter in them was stale.
    if (log.series.empty())
        throw AppTextError("Keine Spalte mit Zahlen in der Log-Datei: " + sName);
    return log;
}
