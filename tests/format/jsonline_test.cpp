// JSON lines as a program reads them: every line parsed by jq, and the
// values checked in what the parser made of them.

#include "jsonline.h"

#include <gtest/gtest.h>

#include <list>
#include <string>

#include "berlintime.h"
#include "comport.h"
#include "frameencoder.h"
#include "jsonquery.h"

namespace {

constexpr long long MARCH_5_2024_090507_MS = MARCH_5_2024_090507 * 1000LL;

class JsonLineTest : public BerlinTime {
protected:
    void SetUp() override
    {
        BerlinTime::SetUp();
        if (!jsonQueryAvailable())
            GTEST_SKIP() << "jq is not installed";
    }

    // A meter showing display on port iPort. The port is only named, never
    // opened: the folder of test ports is empty.
    void addMeter(int iPort, const Display& display)
    {
        ports.emplace_back();
        ports.back().open(iPort);
        meters.emplace_back();
        Meter& meter = meters.back();
        meter.connect(ports.back());
        const Frame frame = encodeFrame(display);
        ASSERT_TRUE(meter.setFrame(frame.data()));
        meterList.push_back(&meter);
    }

    std::string line(long iNumber = 1, long long iElapsedMs = 0)
    {
        return jsonLine(iNumber, Milliseconds{MARCH_5_2024_090507_MS + 123},
                        Milliseconds{iElapsedMs}, meterList.begin(), meterList.end());
    }

    std::list<ComPort> ports;
    std::list<Meter> meters;
    MeterList meterList;
};

// The whole object, field by field as the parser sees it.
TEST_F(JsonLineTest, OneObjectWithTheLineAndEveryMeter)
{
    addMeter(3, {"1.234", "V", "DC", "Auto"});
    addMeter(7, {"-0.5", "mV", "AC", "hold Auto Batt"});
    const std::string sLine = line(12, 65123);
    EXPECT_EQ(sLine.find('\n'), std::string::npos);

    const JsonQuery q = queryJson("[.n, .time, .elapsed, (.meters | length)], "
                                  "(.meters[] | [.port, .value, .unit, .current, .info, "
                                  "has(\"overload\")])",
                                  sLine);
    ASSERT_EQ(q.iStatus, 0) << sLine << "\n" << q.sOut;
    EXPECT_EQ(q.sOut, "[12,\"2024-03-05T09:05:07.123+01:00\",65.123,2]\n"
                      "[\"COM3\",1.234,\"V\",\"DC\",[\"Auto\"],false]\n"
                      "[\"COM7\",-0.5,\"mV\",\"AC\",[\"Auto\",\"hold\",\"Batt\"],false]\n")
        << sLine;
}

// Numbers that read back as the meter's value, an overload as null with
// its side, and a display of letters as null with its text.
TEST_F(JsonLineTest, ValuesAreJsonNumbersAndAnOverloadIsNull)
{
    const struct {
        const char* pDigits;
        const char* pExpected;  // value, overload and display, as jq gives them back
    } cases[] = {
        {"1.234", "[1.234,null,null]"},   {"12.34", "[12.34,null,null]"},
        {"0.001", "[0.001,null,null]"},   {"-999.9", "[-999.9,null,null]"},
        {"9999", "[9999,null,null]"},     {"0.000", "[0,null,null]"},
        {"0L", "[null,\"+\",null]"},      {"-0L", "[null,\"-\",null]"},
        {"1.0L", "[null,\"+\",null]"},    {"oPEn", "[null,null,\"oPEn\"]"},
        {"-Err", "[null,null,\"-Err\"]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pDigits);
        meterList.clear();
        addMeter(5, {c.pDigits, "V", "DC", ""});
        const std::string sLine = line();
        const JsonQuery q = queryJson(".meters[0] | [.value, .overload, .display]", sLine);
        ASSERT_EQ(q.iStatus, 0) << sLine << "\n" << q.sOut;
        EXPECT_EQ(q.sOut, std::string(c.pExpected) + "\n") << sLine;
    }
}

// The meter's texts come in code page 850; the line is UTF-8.
TEST_F(JsonLineTest, UnitsInUtf8AndEmptyTextsStayEmpty)
{
    addMeter(3, {"21.5", "\xF8" "C", "", ""});
    addMeter(4, {"1.5", "myA", "DC", ""});
    addMeter(5, {"1.000", "kOhm", "", "Diode Ton"});
    const std::string sLine = line();
    EXPECT_NE(sLine.find("\"\xC2\xB0" "C\""), std::string::npos) << sLine;
    const JsonQuery q = queryJson(".meters[] | [.unit, .current, .info]", sLine);
    ASSERT_EQ(q.iStatus, 0) << sLine << "\n" << q.sOut;
    EXPECT_EQ(q.sOut, "[\"\xC2\xB0" "C\",\"\",[]]\n"
                      "[\"\xC2\xB5" "A\",\"DC\",[]]\n"
                      "[\"kOhm\",\"\",[\"Diode\",\"Ton\"]]\n");
}

// A meter whose silence has been told has nothing of its old reading in the
// line until it sends again; the meters beside it are as they are.
TEST_F(JsonLineTest, SilentMeterIsStaleWithoutItsReading)
{
    addMeter(3, {"1.5", "myA", "DC", "Auto"});
    addMeter(4, {"2.5", "V", "AC", ""});
    meters.front().setSilent();
    const std::string sQuery = ".meters[] | [.value, .stale, .unit, .current, .info, .kind]";
    JsonQuery q = queryJson(sQuery, line());
    ASSERT_EQ(q.iStatus, 0) << line() << "\n" << q.sOut;
    EXPECT_EQ(q.sOut, "[null,true,\"\",\"\",[],\"DT-9062\"]\n"
                      "[2.5,null,\"V\",\"AC\",[],\"DT-9062\"]\n");

    const Frame frame = encodeFrame({"1.6", "myA", "DC", ""});
    ASSERT_TRUE(meters.front().setFrame(frame.data()));
    q = queryJson(sQuery, line());
    EXPECT_EQ(q.sOut, "[1.6,null,\"\xC2\xB5" "A\",\"DC\",[],\"DT-9062\"]\n"
                      "[2.5,null,\"V\",\"AC\",[],\"DT-9062\"]\n");
}

// The line as the program writes it: the same JSON in ASCII alone, so that
// no console's or pipe's code page can change it.
TEST_F(JsonLineTest, AsciiFormMeansTheSame)
{
    addMeter(3, {"21.5", "\xF8" "C", "", ""});
    const std::string sAscii = asciiJson(line());
    EXPECT_EQ(sAscii.find_first_of(std::string("\x80\xC2\xB0", 3)), std::string::npos) << sAscii;
    EXPECT_NE(sAscii.find("\"\\u00b0C\""), std::string::npos) << sAscii;
    EXPECT_EQ(queryJson(".", sAscii).sOut, queryJson(".", line()).sOut);
    // Beyond the first plane, a pair of escapes.
    EXPECT_EQ(asciiJson("\"\xF0\x9F\x98\x80\""), "\"\\ud83d\\ude00\"");
}

// Whatever a text holds, the parser reads it back as it was, in UTF-8.
TEST_F(JsonLineTest, StringsEscapeWhatJsonDoesNotTake)
{
    const struct {
        const char* pText;
        const char* pRead;  // as jq writes it back
    } cases[] = {
        {"V", "\"V\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\\b", "\"a\\\\b\""},
        {"tab\there\nline\x01\x1f", "\"tab\\there\\nline\\u0001\\u001f\""},
        {"\xF8" "C \x84\x94\x81\xE1", "\"\xC2\xB0" "C \xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\""},
        {"", "\"\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pRead);
        const std::string sJson = jsonString(c.pText);
        const JsonQuery q = queryJson(".", sJson);
        ASSERT_EQ(q.iStatus, 0) << sJson << "\n" << q.sOut;
        EXPECT_EQ(q.sOut, std::string(c.pRead) + "\n") << sJson;
    }
}

// Seconds with three decimals, exact where a double would round.
TEST_F(JsonLineTest, ElapsedSecondsToTheMillisecond)
{
    addMeter(3, {"1.234", "V", "DC", ""});
    const struct {
        long long iMs;
        const char* pText;
    } cases[] = {
        {0, "\"elapsed\":0.000,"},
        {7, "\"elapsed\":0.007,"},
        {3723004, "\"elapsed\":3723.004,"},
        {31536000999, "\"elapsed\":31536000.999,"},
    };
    std::string sLines;
    for (const auto& c : cases) {
        const std::string sLine = line(1, c.iMs);
        EXPECT_NE(sLine.find(c.pText), std::string::npos) << sLine;
        sLines += sLine + "\n";
    }
    const JsonQuery q = queryJson(".elapsed", sLines);
    ASSERT_EQ(q.iStatus, 0) << q.sOut;
    EXPECT_EQ(q.sOut, "0\n0.007\n3723.004\n31536000.999\n");
}

}  // namespace
