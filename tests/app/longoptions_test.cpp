// The long options beyond --help and --version: the run limits, the output
// switches and the port list.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options.h"
#include "optionsoutcome.h"
#include "runsettings.h"

namespace {

// Checks how a command line turns into run settings, a request and port words, and which text
// comes back when a line is rejected. Most tests go through readArgs, which gives the same
// arguments to readCommandLine and then to infoRequest and keeps both answers side by side. The
// two can differ: a line that readCommandLine rejects may still be RUN for infoRequest. The list
// test calls infoRequest and quietPortWords directly instead. The tests are tables of cases, with
// the command line as trace text.
struct Read {
    CommandLine line;
    RunSettings settings;
    CommandRequest info = CommandRequest::RUN;
};

Read readArgs(const std::vector<std::string>& args)
{
    // Both readers get the argv held by this one object, so it has to outlive the two calls.
    Words words(args);
    Read read;
    // The counter is shared by the cases, so it is set back before the line is read; a count left
    // from an earlier case would otherwise fail the checks for 0.
    iHelpShown = 0;
    read.line = readCommandLine(words.argc(), words.argv.data(), read.settings, countHelp);
    read.info = infoRequest(words.argc(), words.argv.data());
    return read;
}

// For the failure trace only: arguments are joined by spaces without quoting, so the single
// argument "15 m" looks like two words there.
std::string joined(const std::vector<std::string>& args)
{
    std::string s = "tallyvolt";
    for (const std::string& sArg : args)
        s += " " + sArg;
    return s;
}

TEST(LongOptions, SetTheirFieldsWhereverTheyStand)
{
    // Durations are expected in milliseconds: 90 without a unit is seconds, so 90000, and 8h is 8
    // * 3600 * 1000 = 28800000. The longest one accepted is reached from both units, as 876000h
    // and 3153600000s are both 3153600000000 ms. Given twice, the later value counts. After a bare
    // "--", --quiet neither sets its field nor becomes a port word, while COM3 is still taken.
    const struct {
        std::vector<std::string> args;
        long long iDurationMs;
        long iCount;
        bool bWait, bJson, bQuiet, bUtf8;
        std::vector<std::string> ports;
    } cases[] = {
        {{"--duration", "90"}, 90000, 0, false, false, false, false, {}},
        {{"--duration=90s"}, 90000, 0, false, false, false, false, {}},
        {{"--duration", "15m"}, 900000, 0, false, false, false, false, {}},
        {{"COM3", "--duration", "8h", "COM4"}, 28800000, 0, false, false, false, false,
         {"COM3", "COM4"}},
        {{"--duration", "5", "--duration", "7"}, 7000, 0, false, false, false, false, {}},
        {{"--duration", "876000h"}, 3153600000000LL, 0, false, false, false, false, {}},
        {{"--duration", "3153600000s"}, 3153600000000LL, 0, false, false, false, false, {}},
        {{"--count", "5"}, 0, 5, false, false, false, false, {}},
        {{"--count=2147483647"}, 0, 2147483647L, false, false, false, false, {}},
        {{"COM3", "--wait", "-c", "--json"}, 0, 0, true, true, false, false, {"COM3"}},
        {{"--quiet", "COM3", "--utf8"}, 0, 0, false, false, true, true, {"COM3"}},
        {{"--", "--quiet", "COM3"}, 0, 0, false, false, false, false, {"COM3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.args));
        // The settings start out fresh here, so the 0 and false entries of a row also check the
        // defaults, and that an option leaves the other fields alone.
        const Read read = readArgs(c.args);
        EXPECT_EQ(read.line.request, CommandRequest::RUN);
        EXPECT_EQ(read.info, CommandRequest::RUN);
        EXPECT_EQ(iHelpShown, 0);
        EXPECT_EQ(read.settings.iDurationMs, c.iDurationMs);
        EXPECT_EQ(read.settings.iCount, c.iCount);
        EXPECT_EQ(read.settings.bWait, c.bWait);
        EXPECT_EQ(read.settings.bJson, c.bJson);
        EXPECT_EQ(read.settings.bQuiet, c.bQuiet);
        EXPECT_EQ(read.settings.bUtf8, c.bUtf8);
        EXPECT_EQ(read.line.portWords, c.ports);
    }
}

// Only a full name counts, as for --help; anything else ends the start-up
// naming the word, since a script's typo must not run without the option.
TEST(LongOptions, ShortenedOrMisspelledNamesRejectTheLine)
{
    const std::string HINT = "; alle Optionen zeigt tallyvolt --help.";
    // An unknown name is quoted without its value, so "--utf-8=1" is reported as "--utf-8". A
    // known name fails differently: --quiet refuses a value, and --count as the last word has none
    // to take.
    const struct {
        std::vector<std::string> args;
        std::string sText;
    } cases[] = {
        {{"--durations", "3", "COM3"}, "Unbekannte Option \"--durations\"" + HINT},
        {{"--dur", "5"}, "Unbekannte Option \"--dur\"" + HINT},
        {{"-c", "--jsonx"}, "Unbekannte Option \"--jsonx\"" + HINT},
        {{"--lis"}, "Unbekannte Option \"--lis\"" + HINT},
        {{"--utf-8=1"}, "Unbekannte Option \"--utf-8\"" + HINT},
        {{"---"}, "Unbekannte Option \"---\"" + HINT},
        {{"--quiet=1"}, "Option --quiet nimmt keinen Wert" + HINT},
        {{"COM3", "--count"}, "Option --count erwartet einen Wert" + HINT},
        {{"--utf8b"}, "Unbekannte Option \"--utf8b\"" + HINT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const Read read = readArgs(c.args);
        EXPECT_EQ(read.line.request, CommandRequest::REJECTED);
        EXPECT_EQ(read.line.sRejected, c.sText);
        // infoRequest does not report the rejection, so a caller that asked only it would take the
        // line for a normal run.
        EXPECT_EQ(read.info, CommandRequest::RUN);
        EXPECT_EQ(iHelpShown, 0);
    }
}

// The byte-order mark comes with UTF-8 only, and only when asked for.
TEST(LongOptions, Utf8BomIsUtf8WithTheMark)
{
    // The mark switches UTF-8 on by itself, and a plain --utf8 beside it does not take it away.
    const struct {
        std::vector<std::string> args;
        bool bUtf8, bBom;
    } cases[] = {
        {{"--utf8bom", "COM3"}, true, true},
        {{"--utf8"}, true, false},
        {{"--utf8", "--utf8bom"}, true, true},
        {{"COM3"}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const Read read = readArgs(c.args);
        EXPECT_EQ(read.line.request, CommandRequest::RUN);
        EXPECT_EQ(iHelpShown, 0);
        EXPECT_EQ(read.settings.bUtf8, c.bUtf8);
        EXPECT_EQ(read.settings.bUtf8Bom, c.bBom);
    }
}

TEST(LongOptions, BadValueIsRejectedSayingWhatFits)
{
    const std::string DURATION_HINT = "(Sekunden, oder mit s, m, h: 90, 15m, 8h).";
    const std::string COUNT_HINT = "(eine ganze Zahl ab 1).";
    // The literal is split after \x94 because a hex escape takes in as many hex digits as follow,
    // and the c of the next word is one.
    const std::string TOO_LONG = "(h\x94" "chstens 876000h, 100 Jahre).";
    // Form is judged before size: 23 nines are too long, but the same digits with an x get the
    // hint about the form. 2562047788015h is 9223372036854000000 ms, which still fits a signed
    // 64-bit number, so the limit of 876000h has to refuse it, not an overflow check alone.
    // "--duration=" has an empty value, which is a bad value and not a missing one. A count too
    // large gets the same hint as a malformed one.
    const struct {
        std::vector<std::string> args;
        std::string sText;
    } cases[] = {
        {{"--duration", "abc"}, "Option --duration: ung\x81ltige Zeit \"abc\" " + DURATION_HINT},
        {{"--duration", "0"}, "Option --duration: ung\x81ltige Zeit \"0\" " + DURATION_HINT},
        {{"--duration", "5d"}, "Option --duration: ung\x81ltige Zeit \"5d\" " + DURATION_HINT},
        {{"--duration", "1.5h"}, "Option --duration: ung\x81ltige Zeit \"1.5h\" " + DURATION_HINT},
        {{"--duration", "-5"}, "Option --duration: ung\x81ltige Zeit \"-5\" " + DURATION_HINT},
        {{"--duration", "15 m"}, "Option --duration: ung\x81ltige Zeit \"15 m\" " + DURATION_HINT},
        {{"--duration=", "COM3"}, "Option --duration: ung\x81ltige Zeit \"\" " + DURATION_HINT},
        // Checked where it is read: the run's sums of times cannot overflow.
        {{"--duration", "9999999999999999h"},
         "Option --duration: ung\x81ltige Zeit \"9999999999999999h\" " + TOO_LONG},
        {{"--duration", "2562047788015h"},
         "Option --duration: ung\x81ltige Zeit \"2562047788015h\" " + TOO_LONG},
        {{"--duration", "9223372036854775s"},
         "Option --duration: ung\x81ltige Zeit \"9223372036854775s\" " + TOO_LONG},
        {{"--duration", "876001h"}, "Option --duration: ung\x81ltige Zeit \"876001h\" " + TOO_LONG},
        {{"--duration", "99999999999999999999999"},
         "Option --duration: ung\x81ltige Zeit \"99999999999999999999999\" " + TOO_LONG},
        {{"--duration", "99999999999999999999999x"},
         "Option --duration: ung\x81ltige Zeit \"99999999999999999999999x\" " + DURATION_HINT},
        {{"--count", "0"}, "Option --count: ung\x81ltige Anzahl \"0\" " + COUNT_HINT},
        {{"--count", "5x"}, "Option --count: ung\x81ltige Anzahl \"5x\" " + COUNT_HINT},
        {{"--count", "-1"}, "Option --count: ung\x81ltige Anzahl \"-1\" " + COUNT_HINT},
        {{"--count", "99999999999999999999"},
         "Option --count: ung\x81ltige Anzahl \"99999999999999999999\" " + COUNT_HINT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const Read read = readArgs(c.args);
        EXPECT_EQ(read.line.request, CommandRequest::REJECTED);
        EXPECT_EQ(read.line.sRejected, c.sText);
        // A rejected value does not hold up what is only asked for.
        EXPECT_EQ(read.info, CommandRequest::RUN);
    }
    // The bad count stands before --version and still does not hide it.
    EXPECT_EQ(readArgs({"--count", "x", "--version"}).info, CommandRequest::VERSION);
}

// --list takes the port words of the whole line; --help and --version win.
TEST(LongOptions, ListIsARequestThatKeepsThePortWords)
{
    // In the last row x is used up as the value of --count, though it is no number: it neither
    // stops the listing nor shows up among the port words.
    const struct {
        std::vector<std::string> args;
        CommandRequest request;
        std::vector<std::string> ports;
    } cases[] = {
        {{"--list"}, CommandRequest::LIST, {}},
        {{"COM5", "--list", "-c", "COM7"}, CommandRequest::LIST, {"COM5", "COM7"}},
        {{"--list", "--version"}, CommandRequest::VERSION, {}},
        {{"--help", "--list"}, CommandRequest::HELP, {}},
        {{"--list", "--count", "x", "COM3"}, CommandRequest::LIST, {"COM3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.args));
        Words words(c.args);
        EXPECT_EQ(infoRequest(words.argc(), words.argv.data()), c.request);
        // The port words are compared for LIST only; the empty lists in the HELP and VERSION rows
        // are placeholders.
        if (c.request == CommandRequest::LIST) {
            EXPECT_EQ(quietPortWords(words.argc(), words.argv.data()), c.ports);
        }
    }
}

}  // namespace
