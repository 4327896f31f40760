#include "options.h"

#include <cstdlib>
#include <cstring>

#include <getopt.h>
#include <unistd.h>

namespace {

// "+": stop at the first word that is no option instead of moving the
// words about. glibc would reorder argv, MinGW's getopt stops there for
// good; readOptions steps over such words itself, so that both read a
// command line alike and options after a port word still count.
const char OPTSTRING[] = "+cf:h:l:i:s";

bool isPortWord(const char* pWord)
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

}  // namespace

std::vector<std::string> portArguments(int argc, char* argv[])
{
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        if (isPortWord(argv[i]))
            words.emplace_back(argv[i]);
    }
    return words;
}

int portNumber(const std::string& sWord)
{
    return sWord.size() < 3 ? 0 : std::atoi(sWord.c_str() + 3);
}

bool readOptions(int argc, char* argv[], RunSettings& settings, std::string& sRejected,
                 void (*help)())
{
    restartOptionParser();
    for (;;) {
        // optind 0 asks for a fresh start, which begins at word 1.
        const int iWord = optind == 0 ? 1 : optind;
        const int iOption = getopt(argc, argv, OPTSTRING);
        if (iOption == -1) {
            // Either the words are used up, "--" was taken as the end of the
            // options, or a word that is no option stands at optind.
            const bool bEndMark =
                optind == iWord + 1 && std::strcmp(argv[iWord], "--") == 0;
            if (optind >= argc || bEndMark)
                break;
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
            if (!copyArgument(settings.sFilenameFormat, optarg, 'f', sRejected))
                return false;
            break;
        case 'h':
            if (!copyArgument(settings.sHeaderFormat, optarg, 'h', sRejected))
                return false;
            break;
        case 'l':
            if (!copyArgument(settings.sLineFormat, optarg, 'l', sRejected))
                return false;
            break;
        case 'i':
            settings.intervall = std::atoi(optarg);
            break;
        case '?':
            help();
            break;
        default:
            break;
        }
    }
    return true;
}
