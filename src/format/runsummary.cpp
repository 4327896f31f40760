/*
 * Turns the summary of a run into two tables for people or into one line of JSON. Both functions
 * walk the meters in their given order and, within each meter, the unit statistics of its tally.
 * The tables are built by Table, which collects rows of ready-made strings and lays them out only
 * in text(), because a column's width is not known before its last row is in. The JSON grows piece
 * by piece in one string and passes through asciiJson as a whole at the end.
 */
#include "runsummary.h"

#include <algorithm>
#include <sstream>

#include "formattednumber.h"
#include "formattedtime.h"
#include "jsonline.h"

// Texts are bytes of code page 850: \x84 is a-umlaut, \x94 o-umlaut.

namespace {

// A table whose columns are as wide as their widest cell, two blanks apart;
// numbers stand right-aligned, words left-aligned.
class Table {
public:
    // The headings become the first row, so they count towards the widths, and text() can rely on
    // a first row being there. rightAligned needs one flag for each heading.
    Table(std::vector<std::string> headings, std::vector<bool> rightAligned)
        : rightAligned(std::move(rightAligned))
    {
        rows.push_back(std::move(headings));
    }
    void add(std::vector<std::string> row) { rows.push_back(std::move(row)); }

    std::string text() const
    {
        // The heading row fixes the number of columns, so a later row must not have more cells.
        // Widths are counted in bytes, which are also characters in a single-byte code page.
        std::vector<std::size_t> widths(rows.front().size(), 0);
        for (const auto& row : rows)
            for (std::size_t i = 0; i < row.size(); ++i)
                widths[i] = std::max(widths[i], row[i].size());
        std::string sText;
        for (const auto& row : rows) {
            std::string sLine;
            for (std::size_t i = 0; i < row.size(); ++i) {
                // The widest cell of a column gets no padding. Where "Anzahl" is the widest with 6
                // letters, a count of 118 gets three blanks in front.
                const std::string sPad(widths[i] - row[i].size(), ' ');
                if (i > 0)
                    sLine += "  ";
                sLine += rightAligned[i] ? sPad + row[i] : row[i] + sPad;
            }
            while (!sLine.empty() && sLine.back() == ' ')
                sLine.pop_back();
            sText += sLine + "\n";
        }
        return sText;
    }

private:
    std::vector<bool> rightAligned;
    std::vector<std::vector<std::string>> rows;
};

std::string portText(const MeterSummary& meter)
{
    return "COM" + std::to_string(meter.iPort);
}

// As the lines show a number by default: six significant digits at most.
std::string numberText(double dValue)
{
    FormattedNumber fn;
    return fn(dValue).str();
}

std::string timeText(Millis t)
{
    FormattedTime ts;
    return ts(Milliseconds{t}).str();
}

std::string unitText(const ReadingTally::UnitStats& stats)
{
    // A unit without a current stands alone, so that no blank trails it; otherwise the cell reads
    // like "V DC".
    return stats.sCurrent.empty() ? stats.sUnit : stats.sUnit + " " + stats.sCurrent;
}

}  // namespace

std::string summaryText(const RunSummary& summary)
{
    // The ports as wide in both tables, so that the second stands under
    // the first.
    std::size_t iPortWidth = 4;
    // COM3 fits the four letters of "Port", while a COM12 widens the column to five.
    for (const MeterSummary& meter : summary.meters)
        iPortWidth = std::max(iPortWidth, portText(meter).size());
    // The width is at least that of each port text, so resize only pads here and never cuts.
    const auto port = [iPortWidth](std::string sText) {
        sText.resize(iPortWidth, ' ');
        return sText;
    };
    // The letters behind \x84 and \x94 are no hex digits, which ends each escape where it should.
    Table meters({port("Port"), "Ger\x84t", "Messwerte", "ohne Messdaten", "gest\x94rte Rahmen"},
                 {false, false, true, true, true});
    Table units({port("Port"), "Einheit", "Anzahl", "Minimum", "Maximum", "Mittelwert"},
                {false, false, true, true, true, true});
    // Stays false when no tally holds a unit; the second table would then be headings alone.
    bool bAnyNumber = false;
    for (const MeterSummary& meter : summary.meters) {
        meters.add({port(portText(meter)), meter.sKind, std::to_string(meter.tally.readings()),
                    timeText(meter.tSilent), std::to_string(meter.tally.spoilt())});
        for (const ReadingTally::UnitStats& stats : meter.tally.units()) {
            units.add({port(portText(meter)), unitText(stats), std::to_string(stats.nCount),
                       numberText(stats.dMin), numberText(stats.dMax), numberText(stats.mean())});
            bAnyNumber = true;
        }
    }
    std::string sText = "Zusammenfassung der Messung (" + timeText(summary.tDuration) + "):\n";
    sText += meters.text();
    if (bAnyNumber)
        sText += "\n" + units.text();
    return sText;
}

std::string summaryJson(const RunSummary& summary)
{
    std::string sOut = "{\"summary\":{\"duration\":" + jsonSeconds(summary.tDuration);
    sOut += ",\"meters\":[";
    for (std::size_t i = 0; i < summary.meters.size(); ++i) {
        const MeterSummary& meter = summary.meters[i];
        if (i > 0)
            sOut += ',';
        sOut += "{\"port\":" + jsonString(portText(meter).c_str());
        sOut += ",\"kind\":" + jsonString(meter.sKind.c_str());
        sOut += ",\"readings\":" + std::to_string(meter.tally.readings());
        sOut += ",\"silent\":" + jsonSeconds(meter.tSilent);
        sOut += ",\"spoilt\":" + std::to_string(meter.tally.spoilt());
        sOut += ",\"units\":[";
        // Starts anew for each meter, so that commas stand only between the units of the same
        // meter.
        bool bFirst = true;
        for (const ReadingTally::UnitStats& stats : meter.tally.units()) {
            if (!bFirst)
                sOut += ',';
            bFirst = false;
            sOut += "{\"unit\":" + jsonUnit(stats.sUnit.c_str());
            sOut += ",\"current\":" + jsonString(stats.sCurrent.c_str());
            sOut += ",\"count\":" + std::to_string(stats.nCount);
            sOut += ",\"min\":" + jsonNumber(stats.dMin);
            sOut += ",\"max\":" + jsonNumber(stats.dMax);
            sOut += ",\"mean\":" + jsonNumber(stats.mean()) + "}";
        }
        // Ends the units array and the meter's object. A meter without numbers keeps its entry
        // here, with an empty array.
        sOut += "]}";
    }
    sOut += "]}}";
    return asciiJson(sOut);
}
