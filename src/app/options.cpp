#include "options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include <getopt.h>
#include <unistd.h>

#include "commandline.h"
#include "intervall.h"
#include "runlimit.h"

namespace {

// "+": stop at the first word that is no option instead of moving the
// words about. glibc would reorder argv, MinGW's getopt stops there for
// good; the parse steps over such words itself, so that both read a
// command line alike and options after a port word still count.
const char OPTSTRING[] = "+cf:h:l:i:s";

// Long options exist only to be asked for by their full name; any other
// "--name" is one unknown option, not a group of letters.
// The values follow the table's order: LONG_OPTIONS[i - LONG_HELP] is the
// entry of value i.
enum : int {
    LONG_HELP = 0x100, LONG_VERSION, LONG_LIST, LONG_DURATION, LONG_COUNT,
    LONG_WAIT, LONG_JSON, LONG_QUIET, LONG_UTF8, LONG_KIND,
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
    default:
        settings.bUtf8 = true;
        return true;
    }
}

// One pass over the command line, up to its end or a request. bQuiet: no
// diagnostics and no help, and a rejected argument does not end the pass,
// since only a request is looked for.
void parse(int argc, char* argv[], RunSettings& settings, void (*help)(), bool bQuiet,
           CommandLine& line, std::vector<bool>& bFree)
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
        bool bUnknown = false;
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
            bUnknown = true;
            break;
        default:
            if (iOption < LONG_HELP)
                break;
            // A long option stands alone in its word, where the parser began.
            if (!fullName(iOption, argv[iWord])) {
                if (!bQuiet) {
                    // In the parser's words for a name it does not know.
                    std::fprintf(stderr, "%s: unrecognized option '%s'\n", argv[0],
                                 argv[iWord]);
                }
                bUnknown = true;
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
        if (bUnknown && !bQuiet)
            help();
    }
}

CommandLine readWords(int argc, char* argv[], RunSettings& settings, void (*help)(), bool bQuiet)
{
    CommandLine line;
    std::vector<bool> bFree(static_cast<std::size_t>(argc), false);
    const int iOptErr = opterr;
    opterr = bQuiet ? 0 : 1;
    parse(argc, argv, settings, help, bQuiet, line, bFree);
    opterr = iOptErr;
    if (line.request != CommandRequest::RUN && line.request != CommandRequest::LIST)
        return line;
    for (int i = 1; i < argc; ++i) {
        const bool bFreeWord = bFree[static_cast<std::size_t>(i)];
        if (isComWord(argv[i]) || (bFreeWord && isDevicePathWord(argv[i])))
            line.portWords.emplace_back(argv[i]);
    }
    return line;
}

}  // namespace

CommandLine readCommandLine(int argc, char* argv[], RunSettings& settings, void (*help)())
{
    return readWords(argc, argv, settings, help, false);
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

int portNumber(const std::string& sWord)
{
    if (isDevicePathWord(sWord.c_str()))
        return devicePathPort(sWord);
    return sWord.size() < 3 ? 0 : std::atoi(sWord.c_str() + 3);
}
