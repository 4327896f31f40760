#include "logreader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include "apperror.h"
#include "jsonlog.h"
#include "textcode.h"
#include "unitseries.h"
#include "valuetext.h"

// Error texts are bytes of code page 850, as all of the program's texts:
// \x84 is a-umlaut.

namespace {

// The separator is chosen from the first lines, where the header is.
constexpr size_t SNIFF_LINES = 50;

// Below this the first time of a log is taken as time since the start
// (#e starts at 00:00:00), above it as a time of day (#t).
constexpr double ELAPSED_BELOW = 60.0;

constexpr double DAY = 86400.0;

using Fields = std::vector<std::string_view>;

struct Line {
    std::string_view text;  // without its line end
    int iNumber;            // in the file, from 1
};

std::vector<Line> nonBlankLines(std::string_view text)
{
    std::vector<Line> lines;
    int iNumber = 0;
    size_t iStart = 0;
    while (iStart < text.size()) {
        size_t iEnd = text.find('\n', iStart);
        if (iEnd == std::string_view::npos)
            iEnd = text.size();
        std::string_view line = text.substr(iStart, iEnd - iStart);
        // Logs written on Windows end their lines with CR LF.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        ++iNumber;
        if (!trimmed(line).empty())
            lines.push_back({line, iNumber});
        iStart = iEnd + 1;
    }
    return lines;
}

// Tabs, semicolons, commas, in this order; commas only where they are not
// the decimal commas of a single column. '\0': one field per line.
char chooseSeparator(const std::vector<Line>& lines)
{
    const size_t n = std::min(lines.size(), SNIFF_LINES);
    for (char c : {'\t', ';'}) {
        for (size_t i = 0; i < n; ++i) {
            if (lines[i].text.find(c) != std::string_view::npos)
                return c;
        }
    }
    for (size_t i = 0; i < n; ++i) {
        if (lines[i].text.find(',') != std::string_view::npos
            && parseValue(lines[i].text).kind != FieldValue::NUMBER)
            return ',';
    }
    return '\0';
}

void splitFields(std::string_view line, char cSep, Fields& fields)
{
    fields.clear();
    if (cSep == '\0') {
        fields.push_back(line);
        return;
    }
    size_t iStart = 0;
    for (;;) {
        const size_t iEnd = line.find(cSep, iStart);
        if (iEnd == std::string_view::npos) {
            fields.push_back(line.substr(iStart));
            return;
        }
        fields.push_back(line.substr(iStart, iEnd - iStart));
        iStart = iEnd + 1;
    }
}

bool endsWith(std::string_view text, char c)
{
    return !text.empty() && text.back() == c;
}

bool isTimeText(std::string_view field)
{
    return parseTime(field, false) >= 0;
}

// A data line is mostly numbers and times; a header line is mostly names.
bool looksLikeData(const Fields& fields)
{
    int nData = 0;
    int nText = 0;
    for (std::string_view field : fields) {
        const FieldValue value = parseValue(field);
        if (value.kind == FieldValue::NUMBER || isTimeText(field))
            ++nData;
        else if (value.kind == FieldValue::TEXT)
            ++nText;
    }
    return nData > 0 && nData >= nText;
}

bool isStartLine(std::string_view line)
{
    line = trimmed(line);
    return line.substr(0, 9) == "Start am " && line.size() >= 13
           && line.substr(line.size() - 4) == " Uhr";
}

bool namedOneOf(std::string_view field, std::initializer_list<std::string_view> names)
{
    std::string lower(trimmed(field));
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return std::find(names.begin(), names.end(), lower) != names.end();
}

// A field of its own that holds a unit, as #u writes it: "V", "MOhm",
// "\xF8C" (code page 850), "%".
bool isUnitWord(std::string_view field)
{
    field = trimmed(field);
    if (field.empty() || field.size() > 8)
        return false;
    const unsigned char c = static_cast<unsigned char>(field[0]);
    const bool bBegins = std::isalpha(c) || c == '%' || c >= 0x80;
    return bBegins && field.find_first_of(" \t") == std::string_view::npos;
}

// Control bytes other than line ends and tabs: a program or an image, not
// a text. NUL is left out, as a log once truncated under a writer has a
// run of them.
bool looksBinary(std::string_view text)
{
    size_t nControl = 0;
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u < 0x20 && u != 0 && u != '\t' && u != '\n' && u != '\r') || u == 0x7F)
            ++nControl;
    }
    return nControl * 100 > text.size();
}

// "COM3 [V]" and "COM3 (V)": the name, and the unit in its brackets.
void splitName(std::string_view header, std::string_view& name, std::string_view& unit)
{
    header = trimmed(header);
    name = header;
    unit = {};
    if (header.size() < 3)
        return;
    const char cClose = header.back();
    const char cOpen = cClose == ']' ? '[' : cClose == ')' ? '(' : '\0';
    if (cOpen == '\0')
        return;
    const size_t iOpen = header.rfind(cOpen);
    if (iOpen == std::string_view::npos || iOpen == 0)
        return;
    name = trimmed(header.substr(0, iOpen));
    unit = trimmed(header.substr(iOpen + 1, header.size() - iOpen - 2));
}

// Where the series are among the data fields, and what the header says
// about each.
struct Column {
    size_t iField;
    std::string_view header;  // the header's text for it, or empty
};

// Templates give the header and the data line the same columns, except
// the default layout: its header names a meter once ("COM3 [V]") where its
// data line has two fields (the value and an empty one), after an empty
// header column. So when the header's names do not stand above the numbers,
// the fields other than number and time are shared out among the names in
// equal blocks, and each name gets the field of its block that holds
// numbers.
std::vector<Column> findColumns(const Fields& header, const std::vector<bool>& holdsNumber,
                                const std::vector<bool>& excluded)
{
    const size_t nFields = holdsNumber.size();
    std::vector<size_t> numeric;
    std::vector<size_t> region;
    for (size_t j = 0; j < nFields; ++j) {
        if (excluded[j])
            continue;
        region.push_back(j);
        if (holdsNumber[j])
            numeric.push_back(j);
    }
    std::vector<std::string_view> names;
    for (size_t j = 0; j < header.size(); ++j) {
        if (!(j < nFields && excluded[j]) && !trimmed(header[j]).empty())
            names.push_back(header[j]);
    }

    auto headerAt = [&](size_t j) {
        return j < header.size() ? trimmed(header[j]) : std::string_view();
    };
    const bool bByIndex = std::all_of(numeric.begin(), numeric.end(),
                                      [&](size_t j) { return !headerAt(j).empty(); });
    std::vector<Column> columns;
    if (!bByIndex && !names.empty() && region.size() % names.size() == 0) {
        const size_t nBlock = region.size() / names.size();
        auto offsetHoldsNumber = [&](size_t iOffset) {
            for (size_t i = iOffset; i < region.size(); i += nBlock) {
                if (holdsNumber[region[i]])
                    return true;
            }
            return false;
        };
        size_t iOffset = 0;
        while (iOffset + 1 < nBlock && !offsetHoldsNumber(iOffset))
            ++iOffset;
        for (size_t k = 0; k < names.size(); ++k) {
            const size_t j = region[k * nBlock + iOffset];
            if (holdsNumber[j])
                columns.push_back({j, names[k]});
        }
        return columns;
    }
    for (size_t j : numeric)
        columns.push_back({j, headerAt(j)});
    return columns;
}

}  // namespace

void requireDataLines(const PlotLog& log, const std::string& sName)
{
    if (log.times.empty())
        throw AppTextError("Die Log-Datei enth\x84lt keine Messwerte: " + sName);
    if (static_cast<size_t>(log.nSkipped) > 3 * log.times.size()) {
        throw AppTextError("Keine Log-Datei von tallyvolt: " + sName + " (nur " +
                           std::to_string(log.times.size()) + " von " +
                           std::to_string(log.times.size() + log.nSkipped) +
                           " Zeilen sind Messwerte)");
    }
}

PlotLog readLog(std::string_view text, const std::string& sName)
{
    const bool bUtf8 = isUtf8(text);
    const std::vector<Line> lines = nonBlankLines(text);
    if (lines.empty())
        throw AppTextError("Die Log-Datei ist leer: " + sName);
    // CP850: \x84 is a-umlaut.
    if (looksBinary(text))
        throw AppTextError("Keine Log-Datei (Bin\x84rdaten, kein Text): " + sName);
    if (isJsonLog(text))
        return readJsonLog(text, sName);
    const char cSep = chooseSeparator(lines);

    // Header lines, up to the first data line. Of those that are not the
    // start line, the one with the most fields names the columns.
    PlotLog log;
    Fields fields;
    Fields header;
    std::string_view headerText;
    size_t iFirstData = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        splitFields(lines[i].text, cSep, fields);
        if (looksLikeData(fields)) {
            iFirstData = i;
            break;
        }
        if (isStartLine(lines[i].text)) {
            log.sStart = toUtf8(trimmed(lines[i].text), bUtf8);
        } else if (fields.size() >= header.size()) {
            header = fields;
            headerText = lines[i].text;
        }
    }
    if (iFirstData == lines.size())
        throw AppTextError("Die Log-Datei enth\x84lt keine Messwerte: " + sName);
    if (endsWith(headerText, cSep) && !header.empty())
        header.pop_back();

    // The field count that most data lines have; a line with another is
    // broken. When most end with the separator, as a template whose block
    // ends with it makes them, that last empty field is no column.
    std::map<size_t, size_t> counts;
    size_t nEnding = 0;
    for (size_t i = iFirstData; i < lines.size(); ++i) {
        splitFields(lines[i].text, cSep, fields);
        ++counts[fields.size()];
        nEnding += endsWith(lines[i].text, cSep) ? 1 : 0;
    }
    const bool bTerminated = cSep != '\0' && 2 * nEnding > lines.size() - iFirstData;
    size_t nFields = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                         return a.second < b.second;
                     })->first;
    if (bTerminated)
        --nFields;
    // A line of such a layout that does not end with it was cut short.
    auto fieldsOf = [&](const Line& line) {
        splitFields(line.text, cSep, fields);
        if (bTerminated && !endsWith(line.text, cSep))
            return false;
        if (bTerminated)
            fields.pop_back();
        return fields.size() == nFields;
    };

    // Which columns hold numbers, the time, the running number; the first
    // unit each column shows.
    std::vector<bool> holdsNumber(nFields, false);
    std::vector<std::string_view> dataUnit(nFields);
    // Fields that hold units alone (the unit column beside a value) and
    // nothing else but blanks.
    std::vector<std::string_view> unitWord(nFields);
    std::vector<bool> otherText(nFields, false);
    size_t iTime = nFields;  // none
    bool bDigitTime = false;
    bool bTimeSought = false;
    for (size_t i = iFirstData; i < lines.size(); ++i) {
        if (!fieldsOf(lines[i]))
            continue;
        // The first whole data line tells which column holds the time.
        for (size_t j = 0; j < nFields && !bTimeSought; ++j) {
            if (isTimeText(fields[j])) {
                iTime = j;
                bTimeSought = true;
            } else if (j < header.size() && namedOneOf(header[j], {"zeit", "uhrzeit", "time"})
                       && parseTime(fields[j], true) >= 0) {
                iTime = j;
                bDigitTime = true;
                bTimeSought = true;
            }
        }
        bTimeSought = true;
        for (size_t j = 0; j < nFields; ++j) {
            const FieldValue value = parseValue(fields[j]);
            if (value.kind == FieldValue::NUMBER) {
                holdsNumber[j] = true;
                if (dataUnit[j].empty())
                    dataUnit[j] = value.unit;
            } else if (isUnitWord(fields[j])) {
                if (unitWord[j].empty())
                    unitWord[j] = trimmed(fields[j]);
            } else if (!trimmed(fields[j]).empty()) {
                otherText[j] = true;
            }
        }
    }
    const bool bTime = iTime < nFields;
    std::vector<bool> excluded(nFields, false);
    if (bTime)
        excluded[iTime] = true;
    for (size_t j = 0; j < nFields && j < header.size(); ++j) {
        if (namedOneOf(header[j], {"nr.", "nr"}))
            excluded[j] = true;
    }

    const std::vector<Column> columns = findColumns(header, holdsNumber, excluded);
    if (columns.empty())
        throw AppTextError("Keine Spalte mit Zahlen in der Log-Datei: " + sName);
    // The unit beside each value, where the line has a field for it.
    std::vector<size_t> unitField(columns.size(), nFields);
    for (size_t k = 0; k < columns.size(); ++k) {
        const size_t j = columns[k].iField + 1;
        if (j < nFields && !excluded[j] && !holdsNumber[j] && !unitWord[j].empty()
            && !otherText[j])
            unitField[k] = j;
    }
    // Each column starts with one series; a reading in another quantity
    // than all of a column's series so far starts one more.
    UnitSeries unitSeries(log, bUtf8);
    for (size_t k = 0; k < columns.size(); ++k) {
        const Column& column = columns[k];
        std::string_view name;
        std::string_view unit;
        splitName(column.header, name, unit);
        if (unit.empty())
            unit = dataUnit[column.iField];
        if (unit.empty() && unitField[k] < nFields)
            unit = unitWord[unitField[k]];
        unitSeries.addColumn(name.empty() ? "Spalte " + std::to_string(column.iField + 1)
                                          : toUtf8(name, bUtf8),
                             unit);
    }

    // The data lines.
    std::vector<ColumnReading> readings;
    double dDayOffset = 0.0;
    bool bComma = false;
    for (size_t i = iFirstData; i < lines.size(); ++i) {
        bool bGood = fieldsOf(lines[i]);
        double x = static_cast<double>(i - iFirstData + 1);
        if (bGood && bTime) {
            x = parseTime(fields[iTime], bDigitTime);
            bGood = x >= 0;
        }
        readings.clear();
        for (size_t k = 0; bGood && k < columns.size(); ++k) {
            const FieldValue value = parseValue(fields[columns[k].iField]);
            if (value.kind == FieldValue::TEXT) {
                bGood = false;
            } else if (value.kind == FieldValue::NUMBER) {
                bComma = bComma || value.bComma;
                std::string_view unit = value.unit;
                if (unit.empty() && unitField[k] < nFields)
                    unit = trimmed(fields[unitField[k]]);
                readings.push_back({k, value.dValue, unit});
            }
        }
        if (!bGood) {
            if (log.nSkipped++ == 0)
                log.iFirstSkipped = lines[i].iNumber;
            continue;
        }
        if (bTime) {
            if (log.times.empty())
                log.timeKind = x < ELAPSED_BELOW ? TimeKind::ELAPSED : TimeKind::CLOCK;
            // A time of day starts again at midnight.
            if (log.timeKind == TimeKind::CLOCK && !log.times.empty()
                && x + dDayOffset < log.times.back() - DAY / 2)
                dDayOffset += DAY;
            x += dDayOffset;
        }
        log.times.push_back(x);
        unitSeries.addLine(readings);
    }
    requireDataLines(log, sName);
    unitSeries.finish();
    log.cDecimal = bComma ? ',' : '.';
    return log;
}

std::string readLogFile(const std::string& sPath)
{
    std::error_code ec;
    if (std::filesystem::is_directory(sPath, ec))
        throw AppTextError("Log-Datei nicht lesbar: " + sPath + " (" + std::strerror(EISDIR) + ")");
    errno = 0;
    std::ifstream file(sPath, std::ios::binary);
    if (!file) {
        const char* pReason = errno != 0 ? std::strerror(errno) : "?";
        throw AppTextError("Log-Datei nicht lesbar: " + sPath + " (" + pReason + ")");
    }
    std::ostringstream content;
    content << file.rdbuf();
    if (file.bad())
        throw AppTextError("Fehler beim Lesen der Log-Datei: " + sPath);
    return content.str();
}
