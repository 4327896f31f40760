// Reading logs of the layouts the templates make, in both text encodings,
// with overloads, silent meters and broken lines.

#include "logreader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "apperror.h"
#include "jsonvalue.h"
#include "valuetext.h"

namespace {

const double INF = std::numeric_limits<double>::infinity();
// Marks a time at which a series has no reading. NaN is unequal even to itself, so plain == or a
// vector comparison would fail on a correct gap, and the tests go through sameValue instead.
const double GAP = std::numeric_limits<double>::quiet_NaN();

struct ExpectedSeries {
    // The column's name from the header. Without a header it is "Spalte 2", counted from 1 with
    // the time as column 1. A series added by a change of quantity carries its unit too, as "COM3
    // (kOhm)".
    std::string sName;
    // Expected in UTF-8 whichever encoding the log has: byte f8 of code page 850 comes out as c2
    // b0. The literals are split as "\xf8" "C" because C is a hex digit and would otherwise be
    // read as part of the escape.
    std::string sUnit;
    // One entry for each entry of ReadCase::times. A missing reading therefore needs a GAP here,
    // or the later values would slip to earlier times.
    std::vector<double> values;
};

// The table fills this struct by position, so a field added or moved here has to be added or moved
// in each row of READ_CASES.
struct ReadCase {
    const char* pName;
    std::string log;
    TimeKind kind;
    // Seconds for ELAPSED and CLOCK, the number in the first column for LINE. 09:05:07 is 9*3600 +
    // 5*60 + 7 = 32707. A clock that passes midnight goes on counting: 23:59:59 then 00:00:01
    // gives 86399, 86401.
    std::vector<double> times;
    std::vector<ExpectedSeries> series;
    int nSkipped;
    // The decimal sign found in the log. Where the readings are whole numbers, as in
    // LongElapsedTime, a point is expected.
    char cDecimal;
    // The start line without its line end, "\r\n" included, or empty if the log has none. For JSON
    // it is worked out from the first line as time minus elapsed: 00:00:01 on 1 March 2024 less
    // 2.5 s gives 23:59:58 on 29 February.
    std::string sStart;
};

// googletest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of ReadCase. Without it a failure would show the raw bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.pName;
}

// Header and data fields do not line up. Counted from 0, COM3 is header field 3 while its value is
// data field 2, because each value has a unit field after it; COM7 is field 4 in both. A name
// cannot be matched to its values by field index alone.
const std::string DEFAULT_HEADER = "Start am 5.3.2024 um 09:05:07 Uhr\n"
                                   "Nr.\tZeit\t\tCOM3 [V]\tCOM7 [kOhm]\t\n";
// Has to equal the first line of DEFAULT_HEADER. Both strings stand above READ_CASES because
// globals of one source file are initialised in order and the table copies them.
const std::string DEFAULT_START = "Start am 5.3.2024 um 09:05:07 Uhr";

const std::string BROKEN_LOG = "Zeit;COM3 (V);COM4 (mV);\n"
                               "09:05:07;1,234;-0,5;\n"
                               "09:05:08;1,2\n"        // cut off
                               "09:05:09;abc;-0,5;\n"  // not a number
                               "xx:05:10;1,0;-0,5;\n"  // not a time
                               "09:05:11;1,5;-0,4;\n";

// --json lines: a range change, an overload, letters, a meter gone silent,
// a line cut short, and the summary that belongs to the error stream.
const std::string JSON_LOG =
    "{\"n\":1,\"time\":\"2024-03-05T09:05:07.623+01:00\",\"elapsed\":0.500,\"meters\":["
    "{\"port\":\"COM3\",\"value\":1.5,\"unit\":\"V\",\"current\":\"DC\",\"info\":[],"
    "\"kind\":\"DT-9062\"},{\"port\":\"COM4\",\"value\":12.5,\"unit\":\"\\u00b5A\","
    "\"current\":\"DC\",\"info\":[\"Auto\"],\"kind\":\"DT-9062\"}]}\n"
    "{\"n\":2,\"time\":\"2024-03-05T09:05:08.623+01:00\",\"elapsed\":1.500,\"meters\":["
    "{\"port\":\"COM3\",\"value\":950,\"unit\":\"mV\"},{\"port\":\"COM4\",\"value\":null,"
    "\"display\":\"oPEn\",\"unit\":\"\\u00b0C\"}]}\n"
    "{\"n\":3,\"time\":\"2024-03-05T09:05:09.6\n"
    "{\"n\":4,\"time\":\"2024-03-05T09:05:10.623+01:00\",\"elapsed\":3.500,\"meters\":["
    "{\"port\":\"COM3\",\"value\":null,\"overload\":\"-\",\"unit\":\"V\"},"
    "{\"port\":\"COM4\",\"value\":null,\"stale\":true,\"unit\":\"\"}]}\n"
    "{\"n\":5,\"time\":\"2024-03-05T09:05:11.623+01:00\",\"elapsed\":4.500,\"meters\":["
    "{\"port\":\"COM3\",\"value\":null,\"stale\":true,\"unit\":\"\"},"
    "{\"port\":\"COM4\",\"value\":13,\"unit\":\"\xc2\xb5" "A\"}]}\n"
    "{\"summary\":{\"duration\":5.000,\"meters\":[]}}\n";

// The first reading sets a series' unit and later ones are converted into it: after 950 mV, 1.05 V
// becomes 1050. A reading that cannot be converted opens another series, placed behind the
// columns' first ones and filled with gaps so that it still matches the times. Letter displays
// open none, whatever unit stands beside them. Clock or elapsed time depends on the first time in
// these rows: those from 00:00:00 or 00:00:01 are elapsed, those from 09:05:07, 10:00:00 or
// 23:59:59 are times of day.
const ReadCase READ_CASES[] = {
    {"DefaultLayout",
     DEFAULT_HEADER + "1\t00:00:00\t  1.5\t\t0.998\t\t\n"
                      "2\t00:00:01\t 1.75\t\t1.502\t\t\n"
                      "3\t00:01:05\t    2\t\t2.205\t\t\n",
     TimeKind::ELAPSED, {0, 1, 65},
     {{"COM3", "V", {1.5, 1.75, 2}}, {"COM7", "kOhm", {0.998, 1.502, 2.205}}}, 0, '.', DEFAULT_START},
    {"MillisecondTimes",
     "Nr.\tZeit\tCOM3 [V]\n1\t00:00:00.000\t1.5\n2\t00:00:00.400\t1.75\n3\t00:00:01.2\t2\n",
     TimeKind::ELAPSED, {0, 0.4, 1.2}, {{"COM3", "V", {1.5, 1.75, 2}}}, 0, '.', ""},
    {"WindowsLineEnds",
     "Start am 5.3.2024 um 09:05:07 Uhr\r\nNr.\tZeit\t\tCOM3 [V]\t\r\n"
     "1\t00:00:00\t  1.5\t\t\r\n2\t00:00:01\t 1.75\t\t\r\n",
     TimeKind::ELAPSED, {0, 1}, {{"COM3", "V", {1.5, 1.75}}}, 0, '.', DEFAULT_START},
    {"CsvWithDecimalCommas",
     "Zeit;COM3 (V);COM4 (mV);\n09:05:07;1,234;-0,500;\n09:05:08;1,250;-0,498;\n",
     TimeKind::CLOCK, {32707, 32708},
     {{"COM3", "V", {1.234, 1.25}}, {"COM4", "mV", {-0.5, -0.498}}}, 0, ',', ""},
    {"CodePage850Units", "Zeit;COM3 (\xf8" "C);COM4 (\xe6" "A);\n00:00:00;21,5;1,2;\n",
     TimeKind::ELAPSED, {0},
     {{"COM3", "\xc2\xb0" "C", {21.5}}, {"COM4", "\xc2\xb5" "A", {1.2}}}, 0, ',', ""},
    {"MicroAsTheMeterWritesIt", "Zeit;COM3 (myA);\n00:00:00;1,5;\n", TimeKind::ELAPSED, {0},
     {{"COM3", "\xc2\xb5" "A", {1.5}}}, 0, ',', ""},
    {"Utf8Units", "Zeit;COM3 (\xc2\xb0" "C);COM4 (\xc2\xb5" "A);\n00:00:00;21,5;1,2;\n",
     TimeKind::ELAPSED, {0},
     {{"COM3", "\xc2\xb0" "C", {21.5}}, {"COM4", "\xc2\xb5" "A", {1.2}}}, 0, ',', ""},
    {"Overload",
     DEFAULT_HEADER + "1\t00:00:00\t  1.5\t\t0.998\t\t\n"
                      "2\t00:00:01\t  inf\t\t-inf\t\t\n"
                      "3\t00:00:02\t    2\t\t2.205\t\t\n",
     TimeKind::ELAPSED, {0, 1, 2},
     {{"COM3", "V", {1.5, INF, 2}}, {"COM7", "kOhm", {0.998, -INF, 2.205}}}, 0, '.', DEFAULT_START},
    {"SilentMeterInTheDefaultLayout",
     DEFAULT_HEADER + "1\t00:00:00\t  1.5\t\t0.998\t\t\n"
                      "2\t00:00:01\t 1.75\t\t\t\t\n"
                      "3\t00:00:02\t    2\t\t2.205\t\t\n",
     TimeKind::ELAPSED, {0, 1, 2},
     {{"COM3", "V", {1.5, 1.75, 2}}, {"COM7", "kOhm", {0.998, GAP, 2.205}}}, 0, '.', DEFAULT_START},
    {"SilentMeterInCsv",
     "Zeit;COM3 (V);COM4 (mV)\n09:05:07;1,234;-0,5\n09:05:08;;-0,5\n09:05:09;1,5;\n",
     TimeKind::CLOCK, {32707, 32708, 32709},
     {{"COM3", "V", {1.234, GAP, 1.5}}, {"COM4", "mV", {-0.5, -0.5, GAP}}}, 0, ',', ""},
    {"BrokenLinesAreSkipped", BROKEN_LOG,
     TimeKind::CLOCK, {32707, 32711},
     {{"COM3", "V", {1.234, 1.5}}, {"COM4", "mV", {-0.5, -0.4}}}, 3, ',', ""},
    {"LineNumbersWithoutTime",
     "Nr.\tCOM3 [V]\tCOM4 [V]\n1\t1.5\t2.5\n2\t1.6\t2.4\n",
     TimeKind::LINE, {1, 2}, {{"COM3", "V", {1.5, 1.6}}, {"COM4", "V", {2.5, 2.4}}}, 0, '.', ""},
    {"TimeOfDayPastMidnight", "Zeit;COM3 (V);\n23:59:59;1,0;\n00:00:01;1,1;\n",
     TimeKind::CLOCK, {86399, 86401}, {{"COM3", "V", {1.0, 1.1}}}, 0, ',', ""},
    {"TimeInDigitsNamedByTheHeader", "Zeit\tCOM3 [V]\n090507\t1.5\n090508\t1.6\n",
     TimeKind::CLOCK, {32707, 32708}, {{"COM3", "V", {1.5, 1.6}}}, 0, '.', ""},
    {"LongElapsedTime", "Zeit;COM3 (V)\n00:00:00;1\n27:46:40;2\n", TimeKind::ELAPSED,
     {0, 100000}, {{"COM3", "V", {1, 2}}}, 0, '.', ""},
    // An autoranging meter logged with "#v #u": the unit of each reading
    // counts; one in another quantity starts a series of its own.
    {"UnitsInTheDataLines",
     "Zeit;COM3;\n10:00:00;950 mV DC;\n10:00:01;1.05 V DC;\n10:00:02;1.2 kOhm;\n",
     TimeKind::CLOCK, {36000, 36001, 36002},
     {{"COM3", "mV", {950, 1050, GAP}}, {"COM3 (kOhm)", "kOhm", {GAP, GAP, 1.2}}}, 0, '.', ""},
    // The default data line: each value with its unit in the field beside
    // it. The header's unit is the first frame's; the readings tell theirs,
    // and a meter turned from volts to resistance is drawn in both.
    {"UnitColumnOfTheDefaultLayout",
     "Start am 5.3.2024 um 09:05:07 Uhr\nNr.\tZeit\t\tCOM3 [V]\tCOM7 [\xf8" "C]\t\n"
     "1\t00:00:00\t1.234\tV\t 21.5\t\xf8" "C\t\n"
     "2\t00:00:01\t-0.512\tmV\t 21.6\t\xf8" "C\t\n"
     "3\t00:00:02\t  inf\tMOhm\t\t\t\n"
     "4\t00:00:03\t0.5\tMOhm\t 21.7\t\xf8" "C\t\n",
     TimeKind::ELAPSED, {0, 1, 2, 3},
     {{"COM3", "V", {1.234, -0.000512, GAP, GAP}},
      {"COM7", "\xc2\xb0" "C", {21.5, 21.6, GAP, 21.7}},
      {"COM3 (MOhm)", "MOhm", {GAP, GAP, INF, 0.5}}}, 0, '.', DEFAULT_START},
    // A header that named a unit no reading came in names nothing drawn.
    {"HeaderUnitNoReadingHas",
     "Nr.\tZeit\t\tCOM3 [MOhm]\t\n1\t00:00:00\t1.5\tV\t\n2\t00:00:01\t1.6\tV\t\n",
     TimeKind::ELAPSED, {0, 1}, {{"COM3", "V", {1.5, 1.6}}}, 0, '.', ""},
    {"NoHeader", "00:00:01\t1.5\n00:00:02\t1.6\n", TimeKind::ELAPSED, {1, 2},
     {{"Spalte 2", "", {1.5, 1.6}}}, 0, '.', ""},
    // A display of letters stands where the number would: no number there.
    {"LetterDisplaysAreGaps",
     DEFAULT_HEADER + "1\t00:00:00\t  1.5\tV\t0.998\tkOhm\t\n"
                      "2\t00:00:01\t oPEn\t\xf8" "C\t -Err\tkOhm\t\n"
                      "3\t00:00:02\t   UL\t%\t2.205\tkOhm\t\n",
     TimeKind::ELAPSED, {0, 1, 2},
     {{"COM3", "V", {1.5, GAP, GAP}}, {"COM7", "kOhm", {0.998, GAP, 2.205}}}, 0, '.',
     DEFAULT_START},
    {"JsonLines", JSON_LOG, TimeKind::ELAPSED, {0.5, 1.5, 3.5, 4.5},
     {{"COM3", "V", {1.5, 0.95, -INF, GAP}}, {"COM4", "\xc2\xb5" "A", {12.5, GAP, GAP, 13}}}, 1,
     '.', "Start am 5.3.2024 um 09:05:07 Uhr"},
    {"JsonLogStartedTheDayBefore",
     "{\"n\":1,\"time\":\"2024-03-01T00:00:01.000+01:00\",\"elapsed\":2.5,"
     "\"meters\":[{\"port\":\"COM3\",\"value\":1,\"unit\":\"V\"}]}\n",
     TimeKind::ELAPSED, {2.5}, {{"COM3", "V", {1}}}, 0, '.', "Start am 29.2.2024 um 23:59:58 Uhr"},
};

bool sameValue(double a, double b)
{
    // Two gaps match each other, but a gap never matches a number. This comes first because the
    // comparisons below are false for NaN.
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    // For finite readings the tolerance is relative to the expected value, as converting units can
    // round. For -0.000512 it is about 5e-13, so small readings are checked as strictly as large
    // ones.
    return a == b || std::fabs(a - b) <= 1e-9 * std::fabs(b);
}

class ReadLog : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadLog, ReadsSeriesTimesAndUnits)
{
    const ReadCase& c = GetParam();
    // The log is passed as text, so no file is needed. The name is what the error messages quote,
    // as BAD_LOGS shows.
    const PlotLog log = readLog(c.log, "log.txt");
    EXPECT_EQ(log.timeKind, c.kind);
    // Compared exactly, unlike the values: "00:00:01.2" has to give the same double as the literal
    // 1.2.
    EXPECT_EQ(log.times, c.times);
    EXPECT_EQ(log.nSkipped, c.nSkipped);
    EXPECT_EQ(log.cDecimal, c.cDecimal);
    EXPECT_EQ(log.sStart, c.sStart);
    // An ASSERT, because the loop indexes log.series by the expected count and would run past its
    // end if there were fewer.
    ASSERT_EQ(log.series.size(), c.series.size());
    for (size_t k = 0; k < c.series.size(); ++k) {
        const Series& series = log.series[k];
        EXPECT_EQ(series.sName, c.series[k].sName);
        EXPECT_EQ(series.sUnit, c.series[k].sUnit);
        ASSERT_EQ(series.values.size(), c.series[k].values.size()) << series.sName;
        for (size_t i = 0; i < series.values.size(); ++i)
            EXPECT_TRUE(sameValue(series.values[i], c.series[k].values[i]))
                << series.sName << "[" << i << "] = " << series.values[i];
    }
}

// The names become part of the test names, so googletest needs them unique and made of letters,
// digits and underscores. A new row's pName has to keep to that.
INSTANTIATE_TEST_SUITE_P(Layouts, ReadLog, testing::ValuesIn(READ_CASES),
                         [](const auto& info) { return std::string(info.param.pName); });

TEST(ReadLogUnits, AMeterThatChangesQuantityIsWarnedOfOnce)
{
    // COM3 goes from V to MOhm and then to mV. The last converts back into V, so it counts as no
    // third unit and brings no second warning.
    const PlotLog log = readLog("Zeit;COM3;COM4;\n10:00:00;1 V;2 \xf8" "C;\n"
                                "10:00:01;1.2 MOhm;3 \xf8" "C;\n10:00:02;2 mV;4 \xf8" "F;\n",
                                "log.txt");
    // The whole list is compared, which fixes one warning per meter, in column order. The degree
    // sign stays the code page 850 byte here, while the series' units are UTF-8.
    EXPECT_EQ(log.unitWarnings,
              (std::vector<std::string>{
                  "COM3 wechselt die Einheit (V, MOhm): eine Kurve je Einheit",
                  "COM4 wechselt die Einheit (\xf8" "C, \xf8" "F): eine Kurve je Einheit"}));
    // V to mV is a change of range within one quantity, so no warning is due.
    EXPECT_TRUE(readLog("Zeit;COM3;\n10:00:00;1 V;\n10:00:01;2 mV;\n", "log.txt")
                    .unitWarnings.empty());
}

TEST(ReadLogSkipped, CountsFromTheFirstBrokenLine)
{
    const PlotLog log = readLog(BROKEN_LOG, "log.txt");
    EXPECT_EQ(log.nSkipped, 3);
    // Lines are counted from 1 with the header included, so the cut-off line is number 3.
    EXPECT_EQ(log.iFirstSkipped, 3);
}

struct BadLog {
    const char* pName;
    std::string log;
    // The whole message in code page 850, where byte 84 is the a with two dots.
    std::string sError;
};

// The Binary row gives its length, 10, because the text holds zero bytes and a string built from
// the bare literal would end at the first. In Prose, 2400 is the one reading among the five lines
// with text from there on, hence "1 von 5".
const BadLog BAD_LOGS[] = {
    {"Empty", "", "Die Log-Datei ist leer: log.txt"},
    {"OnlyBlankLines", "\n  \n\r\n", "Die Log-Datei ist leer: log.txt"},
    {"OnlyTheHeader", DEFAULT_HEADER, "Die Log-Datei enth\x84lt keine Messwerte: log.txt"},
    {"NoNumericColumn", "Nr.\tZeit\n1\t00:00:01\n2\t00:00:02\n",
     "Keine Spalte mit Zahlen in der Log-Datei: log.txt"},
    // A program: control bytes all over.
    {"Binary", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10) + "\n1.5\n2\x03\x04\n1.6\n",
     "Keine Log-Datei (Bin\x84rdaten, kein Text): log.txt"},
    {"JsonWithoutNumbers",
     "{\"elapsed\":0.5,\"meters\":[{\"port\":\"COM3\",\"value\":null,\"display\":\"oPEn\"}]}\n",
     "Keine Spalte mit Zahlen in der Log-Datei: log.txt"},
    // A text with a number here and there.
    {"Prose",
     "# Notes\n\n2400\nThe meter sends 14 bytes.\nIt has 4 digits.\nSee below.\n"
     "Or above.\n",
     "Keine Log-Datei von tallyvolt: log.txt (nur 1 von 5 Zeilen sind Messwerte)"},
};

class ReadBadLog : public testing::TestWithParam<BadLog> {};

TEST_P(ReadBadLog, RaisesAGermanError)
{
    try {
        readLog(GetParam().log, "log.txt");
        // Without this a readLog that raises nothing would pass, since the comparison stands in
        // the catch block. An exception of another type leaves the test body and googletest
        // reports it as a failure.
        ADD_FAILURE() << "no error";
    } catch (const AppTextError& error) {
        EXPECT_EQ(std::string(error.text()), GetParam().sError);
    }
}

INSTANTIATE_TEST_SUITE_P(Errors, ReadBadLog, testing::ValuesIn(BAD_LOGS),
                         [](const auto& info) { return std::string(info.param.pName); });

// Fields as the number and time formats write them.
struct ValueCase {
    const char* pField;
    FieldValue::Kind kind;
    // Compared for NUMBER rows alone; the 0 in EMPTY and TEXT rows is a filler.
    double dValue;
    // The unit as the field spells it, in the field's own encoding, with a DC behind it dropped:
    // "1.234 V DC" gives "V".
    const char* pUnit;
};

TEST(ParseValue, NumbersOverloadsUnitsAndText)
{
    // EMPTY means no reading, TEXT something that is neither a reading nor a known display. Letter
    // case counts: " oPEn" is EMPTY but "Open" is TEXT. READ_CASES shows why the difference
    // matters: oPEn leaves a gap in its series, while abc gets the whole line skipped.
    const ValueCase cases[] = {
        {"  1.5", FieldValue::NUMBER, 1.5, ""},
        {"-0,500", FieldValue::NUMBER, -0.5, ""},
        {"1e+06", FieldValue::NUMBER, 1e6, ""},
        {"   inf", FieldValue::NUMBER, INF, ""},
        {"-inf", FieldValue::NUMBER, -INF, ""},
        {"21.5 \xf8" "C", FieldValue::NUMBER, 21.5, "\xf8" "C"},
        {"1.234 V DC", FieldValue::NUMBER, 1.234, "V"},
        {"12%", FieldValue::NUMBER, 12, "%"},
        {"", FieldValue::EMPTY, 0, ""},
        {"   ", FieldValue::EMPTY, 0, ""},
        {"5.3.2024", FieldValue::TEXT, 0, ""},
        {"00:00:05", FieldValue::TEXT, 0, ""},
        {"COM3 [V]", FieldValue::TEXT, 0, ""},
        {"---", FieldValue::EMPTY, 0, ""},
        {"-x", FieldValue::TEXT, 0, ""},
        {" oPEn", FieldValue::EMPTY, 0, ""},
        {"-Err V", FieldValue::EMPTY, 0, ""},
        {"UL", FieldValue::EMPTY, 0, ""},
        {"0?00", FieldValue::EMPTY, 0, ""},
        {"Open", FieldValue::TEXT, 0, ""},
        {"Err 3", FieldValue::TEXT, 0, ""},
    };
    for (const ValueCase& c : cases) {
        const FieldValue value = parseValue(c.pField);
        EXPECT_EQ(value.kind, c.kind) << c.pField;
        if (c.kind == FieldValue::NUMBER) {
            // Exact comparison also holds for the overload rows, as an infinity equals itself.
            EXPECT_EQ(value.dValue, c.dValue) << c.pField;
            EXPECT_EQ(value.unit, c.pUnit) << c.pField;
        }
    }
}

TEST(ParseTime, TheTimeFormatsAndNothingElse)
{
    const struct {
        const char* pField;
        // Whether digits without colons may be a time. "090507" is 32707 with it and no time
        // without it, since it could as well be a plain number.
        bool bDigits;
        // -1 stands for "not a time". Hours may exceed 23, so 100:00:00 is 360000, but 60 minutes
        // are refused. Hours may have one digit, minutes need two, and a fraction has one to three
        // digits after a point.
        double dSeconds;
    } cases[] = {
        {"00:01:05", false, 65},   {"9:05:07", false, 32707}, {"09:05", false, 32700},
        {"9:05", false, 32700},    {"100:00:00", false, 360000}, {"090507", true, 32707},
        {"0905", true, 32700},     {"090507", false, -1},       {"12:60:00", false, -1},
        {"1:5", false, -1},        {"12:00:00:00", false, -1},  {"1.5", true, -1},
        {"", false, -1},
        // Fractions of the second, behind the seconds only.
        {"00:01:05.123", false, 65.123}, {"9:05:07.5", false, 32707.5},
        {"100:00:00.05", false, 360000.05}, {"00:01:05.", false, -1},
        {"00:01:05.1234", false, -1},    {"00:01.5", false, -1},
        {"00:01:05.1x", false, -1},      {"00:01:05,5", false, -1},
    };
    // Allows a few units in the last place, because adding a fraction such as 0.123 to 65 can
    // round.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(parseTime(c.pField, c.bDigits), c.dSeconds) << c.pField;
}

// Every unit word the meters write, in code page 850 and in UTF-8, read
// beside a reading in its base unit: one series, shown with the chart's
// signs, each reading converted into it. °F is not °C, and hFE has no
// prefix whichever way its letters are written.
TEST(ReadLogUnits, EveryUnitOfTheMetersReadsAndConverts)
{
    const struct {
        // Also written into the header. It need not be free of a prefix: in the last row myA comes
        // first, so 2 A is expected as 2e6.
        const char* pBase;  // the column's first reading, 1 of it
        const char* pWord;  // the second reading, 2 of it
        // The first reading's unit in the chart's spelling: myA turns into the micro sign in
        // UTF-8, while hFE and HFE each stay as they came first.
        const char* pShown;
        double dSecond;  // the second reading in the base unit
    } cases[] = {
        {"V", "mV", "V", 2e-3},
        {"A", "mA", "A", 2e-3},
        {"A", "myA", "A", 2e-6},
        {"A", "\xe6" "A", "A", 2e-6},
        {"A", "\xc2\xb5" "A", "A", 2e-6},
        {"Ohm", "kOhm", "Ohm", 2e3},
        {"Ohm", "MOhm", "Ohm", 2e6},
        {"F", "nF", "F", 2e-9},
        {"F", "myF", "F", 2e-6},
        {"F", "mF", "F", 2e-3},
        {"Hz", "kHz", "Hz", 2e3},
        {"Hz", "MHz", "Hz", 2e6},
        {"%", "%", "%", 2},
        {"HFE", "hFE", "HFE", 2},
        {"hFE", "HFE", "hFE", 2},
        {"\xf8" "C", "\xf8" "C", "\xc2\xb0" "C", 2},
        {"\xf8" "F", "\xf8" "F", "\xc2\xb0" "F", 2},
        {"\xc2\xb0" "F", "\xc2\xb0" "F", "\xc2\xb0" "F", 2},
        {"myA", "A", "\xc2\xb5" "A", 2e6},
    };
    for (const auto& c : cases) {
        const std::string sBase = c.pBase;
        const std::string sWord = c.pWord;
        // The default layout, each unit in the field beside its value.
        const PlotLog log = readLog("Nr.\tZeit\t\tCOM3 [" + sBase + "]\t\n1\t00:00:00\t1\t" + sBase +
                                        "\t\n2\t00:00:01\t2\t" + sWord + "\t\n",
                                    "log.txt");
        // EXPECT with continue, not ASSERT, so that one unit that fails does not hide the results
        // of those after it, and series[0] is not touched when there is none.
        EXPECT_EQ(log.series.size(), 1u) << sWord;
        if (log.series.size() != 1)
            continue;
        EXPECT_EQ(log.series[0].sUnit, c.pShown) << sWord;
        ASSERT_EQ(log.series[0].values.size(), 2u) << sWord;
        EXPECT_TRUE(sameValue(log.series[0].values[1], c.dSecond)) << sWord << ": " << log.series[0].values[1];
        EXPECT_TRUE(log.unitWarnings.empty()) << sWord;
        // A value with its unit in one field.
        EXPECT_EQ(parseValue("2 " + sWord).unit, sWord);
    }

    // Degrees Fahrenheit and Celsius are drawn apart, as any two quantities.
    const PlotLog log = readLog("Zeit;COM3;COM4;\n10:00:00;70.1 \xf8" "F;21 \xf8" "C;\n"
                                "10:00:01;20 \xf8" "C;71.2 \xf8" "F;\n",
                                "log.txt");
    // Two meters with two units each. Both first series come before the added ones, so index 0 is
    // COM3 in Fahrenheit and index 2 is COM3 in Celsius.
    ASSERT_EQ(log.series.size(), 4u);
    EXPECT_EQ(log.series[0].sUnit, "\xc2\xb0" "F");
    EXPECT_EQ(log.series[2].sUnit, "\xc2\xb0" "C");
    EXPECT_EQ(log.unitWarnings.size(), 2u);
}

// The factor turns a value in the first unit into the second: 1 mV times 1e-3 is 0.001 V. A result
// of 0 means the units cannot be converted, so a caller has to check for it before multiplying, or
// the reading would become 0.
TEST(UnitFactor, DecimalPrefixesOnly)
{
    EXPECT_DOUBLE_EQ(unitFactor("mV", "V"), 1e-3);
    EXPECT_DOUBLE_EQ(unitFactor("kOhm", "MOhm"), 1e-3);
    EXPECT_DOUBLE_EQ(unitFactor("myA", "mA"), 1e-3);
    EXPECT_DOUBLE_EQ(unitFactor("V", "V"), 1.0);
    EXPECT_EQ(unitFactor("V", "A"), 0.0);
    EXPECT_EQ(unitFactor("mV", "Hz"), 0.0);
}

}  // namespace

namespace {

// Enough JSON for a log's lines, and nothing that is no JSON.
TEST(ParseJson, ValuesAndWhatIsNoJson)
{
    JsonValue value;
    ASSERT_TRUE(parseJson(" {\"a\":[1,-2.5e3,true,false,null],\"b\":\"\\u00b0C \\\"\\ud83d\\ude00\"} ",
                          value));
    const JsonValue* pA = value.member("a");
    // The pointer is tested first, so a missing member fails the assertion instead of being
    // dereferenced.
    ASSERT_TRUE(pA && pA->kind == JsonValue::ARRAY && pA->items.size() == 5);
    EXPECT_EQ(pA->items[1].dValue, -2500);
    EXPECT_TRUE(pA->items[2].bValue);
    EXPECT_EQ(pA->items[4].kind, JsonValue::NUL);
    ASSERT_TRUE(value.member("b"));
    // Escapes come out as UTF-8. The pair d83d de00 is one character, 1f600, and so gives four
    // bytes, not two separate characters of three.
    EXPECT_EQ(value.member("b")->sValue, "\xc2\xb0" "C \"\xf0\x9f\x98\x80");
    // A missing member is a null pointer, which lets a caller tell it from a member whose value is
    // null.
    EXPECT_EQ(value.member("c"), nullptr);

    // Each entry breaks one rule of JSON, among them a comma before the closing brace, a leading
    // zero, text after the value, half of a surrogate pair and a raw tab inside a string.
    for (const char* pText : {"", "{", "{\"a\":1,}", "[1 2]", "01", "1.", "-", "\"a", "tru",
                              "{\"a\":1} x", "\"\\ud800\"", "\"\\x\"", "\"a\tb\"", "nan"}) {
        EXPECT_FALSE(parseJson(pText, value)) << pText;
    }
    // This is well-formed JSON, refused for its depth: arrays nested 100 deep have to be beyond
    // what the parser accepts.
    EXPECT_FALSE(parseJson(std::string(100, '[') + std::string(100, ']'), value));
}

}  // namespace
