#include "options.h"

#include <cstring>
#include <iostream>

#include <getopt.h>
#include <unistd.h>

#include "commandline.h"
#include "formatcheck.h"
#include "intervall.h"
#include "mqtturl.h"
#include "runlimit.h"

namespace {

// "+": stop at the first word that is no option instead of moving the
// words about. glibc would reorder argv, MinGW's getopt stops there for
// good; the parse steps over such words itself, so that both read a
// command line alike and options after a port word still count.
// ":": a missing argument is told apart from an unknown letter.
const char OPTSTRING[] = "+:cf:h:l:i:s";

// The highest port a word can name; a higher number names none.
constexpr long LAST_PORT = 254;

// Long options exist only to be asked for by their full name; any other
// "--name" is one unknown option, which rejects the line, not a group of
// letters.
// The values follow the table's order: LONG_OPTIONS[i - LONG_HELP] is the
// entry of value i.
enum : int {
    LONG_HELP = 0x100, LONG_VERSION, LONG_LIST, LONG_DURATION, LONG_COUNT,
    LONG_WAIT, LONG_JSON, LONG_QUIET, LONG_UTF8, LONG_KIND,
    LONG_MQTT, LONG_MQTT_CA, LONG_MQTT_DISCOVERY,
    LONG_UTF8BOM,
};
const option LONG_OPTIONS[] = {
    {"help", no_argument, nullptr, LONG_HELP},
    {"version", no_argument, nullptr, LONG_VERSION},
    {"list", no_argument, nullptr, LONG_LIST},
    {"duration", required_argument, nullptr, LONG_DURATION},
    {"count", required_argument, nullptr, LONG_COUNT},
    {"wait", no_argument, nullptr, LONG_WAIT},
    {"json", no_argument, nullptr, LONG_JSON},
    {"quiet", no_argument, nullptr, LONG_QUIET},
    {"utf8", no_argument, nullptr, LONG_UTF8},
    {"kind", required_argument, nullptr, LONG_KIND},
    {"mqtt", required_argument, nullptr, LONG_MQTT},
    {"mqtt-ca", required_argument, nullptr, LONG_MQTT_CA},
    {"mqtt-discovery", no_argument, nullptr, LONG_MQTT_DISCOVERY},
    {"utf8bom", no_argument, nullptr, LONG_UTF8BOM},
    {nullptr, 0, nullptr, 0},
};

// Every word --kind takes, families first: "dt9062, fs9922, ut61b, ...".
std::string knownKindWords()
{
    std::string sFamilies;
    std::string sModels;
    for (const Protocol& protocol : protocols()) {
        sFamilies += (sFamilies.empty() ? "" : ", ") + std::string(protocol.sFamily);
        for (const MeterModel& model : protocol.models)
            if (std::strcmp(model.sWord, protocol.sFamily) != 0)
                sModels += ", " + std::string(model.sWord);
    }
    return sFamilies + sModels;
}

bool isComWord(const char* pWord)
{
    return std::strncmp(pWord, "COM", 3) == 0 || std::strncmp(pWord, "com", 3) == 0;
}

// A port word's number read as atoi reads it, leading blanks and a sign,
// then digits; but a number that is no port (0, negative, beyond
// LAST_PORT, or beyond any int: COM4294967298 is not COM2) gives 0, which
// names no port.
int comWordNumber(const char* p)
{
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    const bool bMinus = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    long iNumber = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        iNumber = iNumber * 10 + (*p - '0');
        if (iNumber > LAST_PORT)
            return 0;
    }
    return bMinus ? 0 : static_cast<int>(iNumber);
}

bool isLongWord(const char* pWord)
{
    return std::strncmp(pWord, "--", 2) == 0;
}

// A long option that cannot be taken as typed ends the start-up at once:
// a typo in a script must not become a run without the option.
std::string longOptionRejected(const char* pWord)
{
    const std::string sWord(pWord);
    const std::string sName = sWord.substr(0, sWord.find('='));
    const char HINT[] = "; alle Optionen zeigt tallyvolt --help.";
    for (const option& known : LONG_OPTIONS) {
        if (known.name == nullptr || sName != std::string("--") + known.name)
            continue;
        if (known.has_arg == no_argument)
            return "Option " + sName + " nimmt keinen Wert" + HINT;
        return "Option " + sName + " erwartet einen Wert" + HINT;
    }
    return "Unbekannte Option \"" + sName + "\"" + HINT;
}

// An unknown letter, or one without its argument, is said once, however
// often it stands on the line.
void sayLetterProblem(int iOption, std::string& sSaid)
{
    const char cLetter = static_cast<char>(optopt);
    const std::string sKey = std::string(1, static_cast<char>(iOption)) + cLetter;
    for (std::size_t i = 0; i + 1 < sSaid.size(); i += 2)
        if (sSaid.compare(i, 2, sKey) == 0)
            return;
    sSaid += sKey;
    if (iOption == ':')
        std::cerr << "Option -" << cLetter << " erwartet ein Argument." << std::endl;
    else
        std::cerr << "Unbekannte Option -" << cLetter << "." << std::endl;
}

// Copies pArgument whole into a field of size bytes, or explains why not.
template <std::size_t size>
bool copyArgument(char (&field)[size], const char* pArgument, char cOption,
                  std::string& sRejected)
{
    if (std::strlen(pArgument) >= size) {
        // CP850: \x94 is o-umlaut.
        sRejected = std::string("Option -") + cOption + ": Vorlage zu lang (h\x94"
                    "chstens " + std::to_string(size - 1) + " Zeichen).";
        return false;
    }
    std::strcpy(field, pArgument);
    return true;
}

void restartOptionParser()
{
#if defined(__APPLE__) || defined(__FreeBSD__) || defined(__NetBSD__) || defined(__OpenBSD__)
    optreset = 1;
    optind = 1;
#else
    // glibc, musl and MinGW-w64 start afresh only at 0; 1 would keep the
    // position inside a group of letters left by an earlier parse.
    optind = 0;
#endif
}

// Copies an argument of -f, -h or -l into its field; false when it does
// not fit.
bool takeTemplate(int iOption, RunSettings& settings, std::string& sRejected)
{
    switch (iOption) {
    case 'f':
        return copyArgument(settings.sFilenameFormat, optarg, 'f', sRejected);
    case 'h':
        return copyArgument(settings.sHeaderFormat, optarg, 'h', sRejected);
    default:
        return copyArgument(settings.sLineFormat, optarg, 'l', sRejected);
    }
}

// Whether pWord names the long option iOption in full, as "--name" or
// "--name=value"; the parser would take a shortened name too.
bool fullName(int iOption, const char* pWord)
{
    const char* pName = LONG_OPTIONS[iOption - LONG_HELP].name;
    const std::size_t nName = std::strlen(pName);
    return std::strncmp(pWord, "--", 2) == 0 && std::strncmp(pWord + 2, pName, nName) == 0 &&
           (pWord[2 + nName] == '\0' || pWord[2 + nName] == '=');
}

// CP850: \x81 is u-umlaut.
std::string valueRejected(const char* pOption, const char* pWhat, const char* pValue,
                          const char* pExpected)
{
    return std::string("Option ") + pOption + ": ung\x81ltige " + pWhat + " \"" + pValue +
           "\" (" + pExpected + ").";
}

// Takes a long option other than --help and --version, asked for by its
// full name, into settings or line; false for a value that does not fit.
bool takeLongOption(int iOption, RunSettings& settings, CommandLine& line)
{
    switch (iOption) {
    case LONG_LIST:
        line.request = CommandRequest::LIST;
        return true;
    case LONG_DURATION:
        switch (parseDuration(optarg, settings.iDurationMs)) {
        case DurationRead::TAKEN:
            return true;
        case DurationRead::TOO_LONG:
            // CP850: \x94 is o-umlaut.
            line.sRejected = valueRejected("--duration", "Zeit", optarg,
                                           ("h\x94" "chstens " + std::to_string(MAX_DURATION_HOURS) +
                                            "h, 100 Jahre").c_str());
            return false;
        default:
            line.sRejected = valueRejected("--duration", "Zeit", optarg,
                                           "Sekunden, oder mit s, m, h: 90, 15m, 8h");
            return false;
        }
    case LONG_COUNT:
        if (parseCount(optarg, settings.iCount))
            return true;
        line.sRejected = valueRejected("--count", "Anzahl", optarg, "eine ganze Zahl ab 1");
        return false;
    case LONG_WAIT:
        settings.bWait = true;
        return true;
    case LONG_JSON:
        settings.bJson = true;
        return true;
    case LONG_QUIET:
        settings.bQuiet = true;
        return true;
    case LONG_KIND: {
        std::string sUnknown;
        if (kindsOf(optarg, settings.kinds, sUnknown) && !settings.kinds.empty())
            return true;
        settings.kinds.clear();
        // CP850: \x84 is a-umlaut.
        line.sRejected = "Option --kind: unbekannte Ger\x84teart \"" +
                         (settings.kinds.empty() && sUnknown.empty() ? std::string(optarg)
                                                                     : sUnknown) +
                         "\" (bekannt: " + knownKindWords() + ").";
        return false;
    }
    case LONG_MQTT: {
        std::string sReason;
        if (parseMqttUrl(optarg, settings.mqtt.login.target, sReason))
            return true;
        line.sRejected = valueRejected("--mqtt", "URL", optarg, sReason.c_str());
        return false;
    }
    case LONG_MQTT_CA:
        settings.mqtt.login.sCaFile = optarg;
        return true;
    case LONG_MQTT_DISCOVERY:
        settings.mqtt.bDiscovery = true;
        return true;
    case LONG_UTF8BOM:
        settings.bUtf8 = settings.bUtf8Bom = true;
        return true;
    default:
        settings.bUtf8 = true;
        return true;
    }
}

// The options that only --mqtt gives a meaning; empty when they have it.
std::string mqttCompanionRejected(const MqttSettings& mqtt)
{
    if (!mqtt.wanted() && (mqtt.bDiscovery || !mqtt.login.sCaFile.empty()))
        return "Option --mqtt-ca und --mqtt-discovery nur mit --mqtt.";
    if (!mqtt.login.sCaFile.empty() && !mqtt.login.target.bTls)
        return "Option --mqtt-ca nur mit einer mqtts://-URL.";
    return "";
}

// One pass over the command line, up to its end or a request. bQuiet: no
// diagnostics, and a rejected argument does not end the pass, since only a
// request is looked for. sSaid collects the unknown letters said.
void parse(int argc, char* argv[], RunSettings& settings, bool bQuiet, CommandLine& line,
           std::vector<bool>& bFree, std::string& sSaid)
{
    restartOptionParser();
    for (;;) {
        // optind 0 asks for a fresh start, which begins at word 1.
        const int iWord = optind == 0 ? 1 : optind;
        const int iOption = getopt_long(argc, argv, OPTSTRING, LONG_OPTIONS, nullptr);
        if (iOption == -1) {
            // Either the words are used up, "--" was taken as the end of the
            // options, or a word that is no option stands at optind.
            if (optind == iWord + 1 && std::strcmp(argv[iWord], "--") == 0) {
                for (int i = optind; i < argc; ++i)
                    bFree[static_cast<std::size_t>(i)] = true;
                return;
            }
            if (optind >= argc)
                return;
            if (isHelpWord(argv[optind])) {
                line.request = CommandRequest::HELP;
                return;
            }
            bFree[static_cast<std::size_t>(optind)] = true;
            ++optind;
            continue;
        }
        switch (iOption) {
        case 'c':
            settings.bChangeOnly = true;
            break;
        case 's':
            settings.bSingleLine = true;
            break;
        case 'f':
        case 'h':
        case 'l':
            if (!takeTemplate(iOption, settings, line.sRejected) && !bQuiet) {
                line.request = CommandRequest::REJECTED;
                return;
            }
            break;
        case 'i': {
            std::string sNote;
            settings.intervall = readIntervall(optarg, sNote);
            // Through the stream, which turns code page 850 into what the
            // console shows.
            if (!sNote.empty() && !bQuiet)
                std::cerr << sNote << std::endl;
            break;
        }
        case '?':
        case ':':
            // A long option stands alone in its word, where the parser began.
            if (isLongWord(argv[iWord])) {
                if (!bQuiet) {
                    line.sRejected = longOptionRejected(argv[iWord]);
                    line.request = CommandRequest::REJECTED;
                    return;
                }
            } else if (!bQuiet) {
                sayLetterProblem(iOption, sSaid);
            }
            break;
        default:
            if (iOption < LONG_HELP)
                break;
            if (!fullName(iOption, argv[iWord])) {
                if (!bQuiet) {
                    line.sRejected = longOptionRejected(argv[iWord]);
                    line.request = CommandRequest::REJECTED;
                    return;
                }
            } else if (iOption == LONG_HELP || iOption == LONG_VERSION) {
                line.request = iOption == LONG_HELP ? CommandRequest::HELP
                                                    : CommandRequest::VERSION;
                return;
            } else if (!takeLongOption(iOption, settings, line) && !bQuiet) {
                line.request = CommandRequest::REJECTED;
                return;
            }
            break;
        }
    }
}

// One line on the error stream for each format in parentheses of the
// templates the run uses that is not taken whole: the line shows the rest
// as text, which is seldom what was meant.
void warnOfFormats(const RunSettings& settings)
{
    const struct {
        char cOption;
        const char* pTemplate;
        bool bUsed;
        const char* pShows;
    } templates[] = {
        // "*" stands for the built-in name.
        {'f', settings.sFilenameFormat, settings.sFilenameFormat[0] != '*', "der Dateiname"},
        {'h', settings.sHeaderFormat, !settings.bJson && settings.sHeaderFormat[0] != '-',
         "die Kopfzeile"},
        {'l', settings.sLineFormat, !settings.bJson, "die Zeile"},
    };
    for (const auto& t : templates) {
        if (!t.bUsed)
            continue;
        for (const FormatSlip& slip : formatSlips(t.pTemplate)) {
            std::cerr << "Warnung: Option -" << t.cOption << ": " << slip.sTyped
                      << " ist kein bekanntes Format; " << t.pShows << " zeigt " << slip.sTaken
                      << " und dahinter \"" << slip.sRest << "\" als Text." << std::endl;
        }
    }
}

CommandLine readWords(int argc, char* argv[], RunSettings& settings, void (*help)(), bool bQuiet)
{
    CommandLine line;
    std::vector<bool> bFree(static_cast<std::size_t>(argc), false);
    std::string sSaid;
    // The parser's own diagnostics are English; the program says its own.
    const int iOptErr = opterr;
    opterr = 0;
    parse(argc, argv, settings, bQuiet, line, bFree, sSaid);
    opterr = iOptErr;
    if (line.request != CommandRequest::RUN && line.request != CommandRequest::LIST)
        return line;
    // Once, however many letters were wrong: the help is long.
    if (!sSaid.empty())
        help();
    // An option's argument is never a port: -h "COM3 Spannung" is a header.
    for (int i = 1; i < argc; ++i) {
        if (bFree[static_cast<std::size_t>(i)] && (isComWord(argv[i]) || isDevicePathWord(argv[i])))
            line.portWords.emplace_back(argv[i]);
    }
    if (!bQuiet && line.request == CommandRequest::RUN)
        warnOfFormats(settings);
    return line;
}

}  // namespace

CommandLine readCommandLine(int argc, char* argv[], RunSettings& settings, void (*help)())
{
    CommandLine line = readWords(argc, argv, settings, help, false);
    if (line.request == CommandRequest::RUN) {
        line.sRejected = mqttCompanionRejected(settings.mqtt);
        if (!line.sRejected.empty())
            line.request = CommandRequest::REJECTED;
    }
    return line;
}

CommandRequest infoRequest(int argc, char* argv[])
{
    RunSettings scratch;
    const CommandRequest request = readWords(argc, argv, scratch, nullptr, true).request;
    return request == CommandRequest::HELP || request == CommandRequest::VERSION ||
                   request == CommandRequest::LIST
               ? request
               : CommandRequest::RUN;
}

bool quietKinds(int argc, char* argv[], std::vector<MeterKind>& kinds, std::string& sRejected)
{
    RunSettings scratch;
    const CommandLine line = readWords(argc, argv, scratch, nullptr, true);
    // A --kind that names none leaves no kinds; other words --list ignores.
    kinds = scratch.kinds;
    sRejected = line.sRejected;
    return !kinds.empty();
}

std::vector<std::string> quietPortWords(int argc, char* argv[])
{
    RunSettings scratch;
    return readWords(argc, argv, scratch, nullptr, true).portWords;
}

bool quietRequested(int argc, char* argv[])
{
    RunSettings scratch;
    readWords(argc, argv, scratch, nullptr, true);
    return scratch.bQuiet;
}

bool jsonRequested(int argc, char* argv[])
{
    RunSettings scratch;
    readWords(argc, argv, scratch, nullptr, true);
    return scratch.bJson;
}

int portNumber(const std::string& sWord)
{
    if (isDevicePathWord(sWord.c_str()))
        return devicePathPort(sWord);
    return sWord.size() < 3 ? 0 : comWordNumber(sWord.c_str() + 3);
}
