/*
 * Checks how a command line becomes run settings, port words, a request and messages. Most rows go
 * through expectOutcomes, which reads the words with readCommandLine into fresh RunSettings and
 * compares every field of the Outcome; on the way readWords also checks that infoRequest agrees
 * and that argv keeps its order. The other tests call readCommandLine, portNumber and
 * readIntervall directly where the exact text or number matters. What goes to the error stream is
 * captured around the call, so the German messages are compared byte for byte, line ends included.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "intervall.h"
#include "options.h"
#include "optionsoutcome.h"
#include "runsettings.h"

TEST(Options, CommandLinesGiveTheirSettings)
{
    // A row names only what differs from a default Outcome, so it also demands that nothing else
    // changes: {"-i5"} expects interval 5, no help, no ports and both built-in templates. Interval
    // words without a number give 0, not the default 1, whereas a missing argument asks for the
    // help and leaves the 1.
    expectOutcomes({
        {{}, Outcome()},
        {{"-cs"}, with([](Outcome& o) { o.bChangeOnly = o.bSingleLine = true; })},
        {{"-s", "-c"}, with([](Outcome& o) { o.bChangeOnly = o.bSingleLine = true; })},
        {{"-i5"}, with([](Outcome& o) { o.intervall = 5; })},
        {{"-i", "5"}, with([](Outcome& o) { o.intervall = 5; })},
        {{"-i", " -7x"}, with([](Outcome& o) { o.intervall = 0; })},
        {{"-i", "abc"}, with([](Outcome& o) { o.intervall = 0; })},
        {{"-i", "-c"}, with([](Outcome& o) { o.intervall = 0; })},
        {{"-i"}, with([](Outcome& o) { o.iHelp = 1; })},
        {{"-x", "-c"}, with([](Outcome& o) { o.iHelp = 1; o.bChangeOnly = true; })},
        // The help once, however many letters are unknown.
        {{"-xyzx", "-k", "-" + std::string(10000, 'q')}, with([](Outcome& o) { o.iHelp = 1; })},
        {{"-l", "a", "-l", "b"}, with([](Outcome& o) { o.sLine = "b"; })},
        {{"-h", "-"}, with([](Outcome& o) { o.sHeader = "-"; })},
        {{"-f", "*"}, with([](Outcome& o) { o.sFilename = "*"; })},
        {{"COM7", "COM3"}, with([](Outcome& o) { o.ports = {"COM7", "COM3"}; })},
        {{"com3", "Com4", "cOM5", "xCOM6"}, with([](Outcome& o) { o.ports = {"com3"}; })},
        {{"COM3", "-c", "-i", "2"},
         with([](Outcome& o) { o.ports = {"COM3"}; o.bChangeOnly = true; o.intervall = 2; })},
        // An option's argument is never a port word.
        {{"-f", "COMlog.txt"}, with([](Outcome& o) { o.sFilename = "COMlog.txt"; })},
        {{"-i", "COM3"}, with([](Outcome& o) { o.intervall = 0; })},
        {{"-h", "COM3 Spannung", "-l", "COM1: {#v }", "COM2"}, with([](Outcome& o) {
             // Both COM words before COM2 follow an option that takes an argument, so they go into
             // the templates with their blanks and only COM2 is left as a port.
             o.ports = {"COM2"};
             o.sHeader = "COM3 Spannung";
             o.sLine = "COM1: {#v }";
         })},
        {{"--", "-c", "COM3"}, with([](Outcome& o) { o.ports = {"COM3"}; })},
        // Options stand anywhere, also between and after port words and
        // other words, until "--"; "--" as an option's argument is no end.
        {{"COM5", "-f", "log.txt", "-h", "-"},
         with([](Outcome& o) { o.ports = {"COM5"}; o.sFilename = "log.txt"; o.sHeader = "-"; })},
        {{"COM7", "stray", "-", "COM3", "-cs"}, with([](Outcome& o) {
             // "stray" and the lone "-" are passed over: they raise no help, name no port and do
             // not end the options, so -cs behind them still counts.
             o.ports = {"COM7", "COM3"};
             o.bChangeOnly = o.bSingleLine = true;
         })},
        {{"COM3", "--", "-c"}, with([](Outcome& o) { o.ports = {"COM3"}; })},
        {{"COM3", "-f", "--", "-c"},
         with([](Outcome& o) { o.ports = {"COM3"}; o.sFilename = "--"; o.bChangeOnly = true; })},
        {{"COM3", "-x", "COM4", "-i"}, with([](Outcome& o) { o.ports = {"COM3", "COM4"}; o.iHelp = 1; })},
        {{"-f", std::string(32767, 'f')}, with([](Outcome& o) { o.sFilename.assign(32767, 'f'); })},
        {{"-h", std::string(179, 'h')}, with([](Outcome& o) { o.sHeader.assign(179, 'h'); })},
        {{"-l", std::string(79, 'l')}, with([](Outcome& o) { o.sLine.assign(79, 'l'); })},
        // --help and --version, only by their full names, end the reading
        // where they stand; the help of unknown letters is then left out.
        // Any other "--name" rejects the line (see LongOptions).
        {{"--help"}, with([](Outcome& o) { o.request = CommandRequest::HELP; })},
        {{"--version"}, with([](Outcome& o) { o.request = CommandRequest::VERSION; })},
        {{"COM3", "-c", "--version", "-x", "--help"},
         with([](Outcome& o) { o.request = CommandRequest::VERSION; o.bChangeOnly = true; })},
        {{"-x", "--help"}, with([](Outcome& o) { o.request = CommandRequest::HELP; })},
        {{"--version", "-s"}, with([](Outcome& o) { o.request = CommandRequest::VERSION; })},
        {{"-c", "--foo", "-s"},
         with([](Outcome& o) { o.request = CommandRequest::REJECTED; o.bChangeOnly = true; })},
        {{"-f", "--help", "-h", "--version"},
         with([](Outcome& o) { o.sFilename = "--help"; o.sHeader = "--version"; })},
        {{"--", "--help"}, Outcome()},
    });
}

TEST(Options, ArgumentLongerThanItsFieldIsRejectedNamingOptionAndLimit)
{
    // The lengths are the first ones refused, one more than the longest that the table above
    // accepts: 179 characters pass for -h, 180 do not. The row with 5000 shows that the message
    // names the limit and not the length typed.
    const struct {
        const char* pOption;
        std::size_t length;
        // CP850 text, where \x94 is o umlaut. The literals are split after it because the "c" that
        // follows is a hex digit and would be drawn into the escape.
        const char* pText;
    } cases[] = {
        {"-f", 32768, "Option -f: Vorlage zu lang (h\x94" "chstens 32767 Zeichen)."},
        {"-h", 180, "Option -h: Vorlage zu lang (h\x94" "chstens 179 Zeichen)."},
        {"-l", 80, "Option -l: Vorlage zu lang (h\x94" "chstens 79 Zeichen)."},
        {"-l", 5000, "Option -l: Vorlage zu lang (h\x94" "chstens 79 Zeichen)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pOption) + " " + std::to_string(c.length));
        // Valid words stand on both sides of the long one, so the rejection has to hold for the
        // line as a whole.
        Words line({"-c", c.pOption, std::string(c.length, 'x'), "-s", "COM3"});
        RunSettings settings;
        const CommandLine read = readCommandLine(line.argc(), line.argv.data(), settings, countHelp);
        EXPECT_EQ(read.request, CommandRequest::REJECTED);
        EXPECT_EQ(read.sRejected, c.pText);
        // COM3 is on the line, yet a rejected line hands out no port.
        EXPECT_TRUE(read.portWords.empty());
        // Asked for anywhere, the help is served even so.
        Words asking({c.pOption, std::string(c.length, 'x'), "--help"});
        EXPECT_EQ(infoRequest(asking.argc(), asking.argv.data()), CommandRequest::HELP);
    }
}

TEST(Options, PortNumberReadsLikeAtoiFromTheFourthCharacterUpTo254)
{
    // 0 stands for no port. As with atoi, blanks before the digits are skipped ("COM 7" gives 7)
    // and reading stops at the first other character ("COM07a" gives 7). 4294967298 is 2^32 + 2,
    // which cut to 32 bits would be port 2; it has to give 0.
    const struct {
        const char* pWord;
        int iPort;
    } cases[] = {
        {"COM3", 3}, {"COM12", 12}, {"com254", 254}, {"COM", 0}, {"COMx", 0},
        {"COMlog.txt", 0}, {"COM 7", 7}, {"COM07a", 7},
        // Numbers that name no port name none, rather than another one.
        {"COM255", 0}, {"COM300", 0}, {"COM-2", 0}, {"COM4294967298", 0},
        {"COM99999999999999999999999", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(portNumber(c.pWord), c.iPort) << c.pWord;
}

TEST(RunSettings, DefaultsAndBuiltInTemplates)
{
    const RunSettings settings;
    EXPECT_EQ(settings.intervall, 1);
    EXPECT_FALSE(settings.bChangeOnly || settings.bSingleLine || settings.bComArg ||
                 settings.bFileoutput);
    // Empty until -f is given; the built-in name is a constant of its own, checked below.
    EXPECT_STREQ(settings.sFilenameFormat, "");
    // Made a std::string because EXPECT_EQ on character arrays would compare addresses instead of
    // text.
    EXPECT_EQ(std::string(settings.sHeaderFormat),
              "Start am #d um #t Uhr\nNr.\tZeit\t\t{#p [#u]\t}");
    EXPECT_EQ(std::string(settings.sLineFormat), "#n\t#e\t{#v(5)\t#u\t}");
    EXPECT_EQ(std::string(DEFAULT_FILENAME_FORMAT), "dt9062_#d(yyyymmdd)_#t(hhmmss).txt");
    // The longest template is one character less than its field, which leaves room for the closing
    // zero: 32767, 179 and 79. A change of size here also changes the limits in the rejection
    // texts and the lengths in the tables above.
    EXPECT_EQ(sizeof settings.sFilenameFormat, 32768u);
    EXPECT_EQ(sizeof settings.sHeaderFormat, 180u);
    EXPECT_EQ(sizeof settings.sLineFormat, 80u);
    EXPECT_EQ(sizeof settings.sFilenameBuffer, 32768u);
}

TEST(Options, IntervalWordNotReadWholeIsSaidWithTheIntervalTaken)
{
    // CP850: \xE1 is sharp s.
    const struct {
        // Blanks around a number are no fault, so " -7 " is only called negative. "-0" is plain
        // zero and gets no note. The part after the number is dropped: "2x" gives 2 and "0,5"
        // gives 0, each with a note.
        const char* pWord;
        int iIntervall;
        const char* pNote;  // empty: nothing to say
    } cases[] = {
        {"5", 5, ""},
        {" -7 ", 0, "Option -i \" -7 \": negativ, das Intervall ist 0 s."},
        {"-0", 0, ""},
        {"abc", 0, "Option -i \"abc\": keine Zahl, das Intervall ist 0 s."},
        {"", 0, "Option -i \"\": keine Zahl, das Intervall ist 0 s."},
        {"0,5", 0, "Option -i \"0,5\": nur ganze Sekunden werden gelesen, das Intervall ist 0 s."},
        {"0.5", 0, "Option -i \"0.5\": nur ganze Sekunden werden gelesen, das Intervall ist 0 s."},
        {"2x", 2, "Option -i \"2x\": nur ganze Sekunden werden gelesen, das Intervall ist 2 s."},
        // Beyond int, which atoi leaves undefined, and far beyond.
        {"99999999999", MAX_INTERVALL,
         "Option -i \"99999999999\": zu gro\xE1, das Intervall ist 2147483 s."},
        {"-99999999999999999999999", 0,
         "Option -i \"-99999999999999999999999\": negativ, das Intervall ist 0 s."},
        {"2147483", MAX_INTERVALL, ""},
    };
    for (const auto& c : cases) {
        // Filled beforehand, so that the rows with an empty note prove that readIntervall clears
        // the string and does not just leave it alone.
        std::string sNote = "stale";
        EXPECT_EQ(readIntervall(c.pWord, sNote), c.iIntervall) << c.pWord;
        EXPECT_EQ(sNote, c.pNote);
    }

    // The command line says it once, although it is read twice.
    testing::internal::CaptureStderr();
    // readWords runs both readCommandLine and infoRequest over the words; a note from each would
    // show up twice in the captured text.
    EXPECT_EQ(readWords({"-i", "0,5", "COM3"}).intervall, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Option -i \"0,5\": nur ganze Sekunden werden gelesen, das Intervall ist 0 s.\n");
}

// Said in German on the error stream, each letter once, before the one
// help; a format that is not taken whole is warned of, once a template,
// for the templates the run uses.
TEST(Options, UnknownLettersAndSlippedFormatsAreSaidOnce)
{
    // The warnings come in the order of the templates, not of the words: -l is typed before -h in
    // the second row, but the header is warned of first. In the last row the header that begins
    // with "-" draws no warning, while the file name does.
    const struct {
        std::vector<std::string> args;
        std::string sSaid;
    } cases[] = {
        {{"-xyx", "-x", "-i"},
         "Unbekannte Option -x.\nUnbekannte Option -y.\nOption -i erwartet ein Argument.\n"},
        {{"-l", "#t(hh:mm:ss,sss) {#v(8,3,1)}", "-h", "#d(x)", "-f", "#n(5)"},
         "Warnung: Option -h: #d(x) ist kein bekanntes Format; die Kopfzeile zeigt #d und "
         "dahinter \"x)\" als Text.\n"
         "Warnung: Option -l: #t(hh:mm:ss,sss) ist kein bekanntes Format; die Zeile zeigt "
         "#t(hh:mm:ss) und dahinter \",sss)\" als Text.\n"
         "Warnung: Option -l: #v(8,3,1) ist kein bekanntes Format; die Zeile zeigt #v(8,3) und "
         "dahinter \",1)\" als Text.\n"},
        // JSON lines use neither header nor line; "*" is the built-in name.
        {{"--json", "-l", "#v(x)", "-h", "#v(x)", "-f", "*#v(x)"}, ""},
        {{"-f", "log#v(x).txt", "-h", "-#v(x)"},
         "Warnung: Option -f: #v(x) ist kein bekanntes Format; der Dateiname zeigt #v und "
         "dahinter \"x)\" als Text.\n"},
    };
    for (const auto& c : cases) {
        // Takes the first word as the row's name, so a row must have at least one; front() of an
        // empty vector is undefined.
        SCOPED_TRACE(c.args.front());
        testing::internal::CaptureStderr();
        // The Outcome is dropped, but the checks inside readWords still run.
        readWords(c.args);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.sSaid);
    }
}
