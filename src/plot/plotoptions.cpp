/*
 * Turns the command line into a PlotOptions and holds the texts for --help and --version.
 * readPlotOptions walks the arguments once, then fills in what was not given from the log file's
 * name: svgNameFor makes the SVG's name, baseName the title. Titles pass through argumentText, so
 * the drawing gets UTF-8, while file names stay as the system passed them.
 */
#include "plotoptions.h"

#include "textcode.h"

// Texts are bytes of code page 850: \x81 is u-umlaut.

namespace {

// A command line is UTF-8 on Linux and the ANSI code page on Windows,
// whose letters beyond ASCII mostly sit where Latin-1 has them.
std::string argumentText(const std::string& text)
{
    if (isUtf8(text))
        return text;
    std::string s;
    for (unsigned char c : text) {
        if (c < 0x80) {
            s += static_cast<char>(c);
        } else {
            // A Latin-1 byte is its own Unicode number, and from 0x80 up UTF-8 takes two bytes for
            // it: 0xFC gives 0xC3 0xBC.
            s += static_cast<char>(0xC0 | (c >> 6));
            s += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return s;
}

std::string baseName(const std::string& sPath)
{
    const size_t iSlash = sPath.find_last_of("/\\");
    return iSlash == std::string::npos ? sPath : sPath.substr(iSlash + 1);
}

}  // namespace

const char* plotUsage()
{
    return "Aufruf: tallyvolt-plot LOGDATEI [-o DATEI.svg] [--title TEXT]\n"
           "Zeichnet eine Log-Datei von tallyvolt als Diagramm in eine SVG-Datei.\n"
           "  -o DATEI.svg   die SVG-Datei (sonst der Name der Log-Datei mit .svg)\n"
           "  --title TEXT   der Titel (sonst der Name der Log-Datei)\n"
           "  --version      zeigt die Version\n";
}

std::string plotVersion()
{
    return std::string("tallyvolt-plot ") + TALLYVOLT_VERSION;
}

std::string svgNameFor(const std::string& sLogFile)
{
    const size_t iBase = sLogFile.find_last_of("/\\");
    const size_t iDot = sLogFile.rfind('.');
    // After a slash, a dot counts only if it is not the first character of the name: logs.d/run
    // has no extension, and logs/.run becomes logs/.run.svg.
    const bool bExtension = iDot != std::string::npos
                            && (iBase == std::string::npos || iDot > iBase + 1);
    return (bExtension ? sLogFile.substr(0, iDot) : sLogFile) + ".svg";
}

bool readPlotOptions(int argc, char* argv[], PlotOptions& options, std::string& sError)
{
    // Remembers that a title was given, so an empty --title stays empty and is not replaced by the
    // file's name.
    bool bTitle = false;
    bool bOptionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const std::string sArg = argv[i];
        if (!bOptionsEnd && (sArg == "-o" || sArg == "--title")) {
            if (i + 1 >= argc) {
                sError = "Option " + sArg + " ohne Wert";
                return false;
            }
            if (sArg == "-o") {
                options.sSvgFile = argv[++i];
            } else {
                options.sTitle = argumentText(argv[++i]);
                bTitle = true;
            }
        } else if (!bOptionsEnd && sArg == "--help") {
            options.bHelp = true;
        } else if (!bOptionsEnd && sArg == "--version") {
            options.bVersion = true;
        } else if (!bOptionsEnd && sArg == "--") {
            // From here on an argument that begins with a dash, such as -x.log, is taken as the
            // log file.
            bOptionsEnd = true;
        } else if (!bOptionsEnd && sArg.size() > 1 && sArg[0] == '-') {
            sError = "Unbekannte Option: " + sArg;
            return false;
        } else if (options.sLogFile.empty()) {
            options.sLogFile = sArg;
        } else {
            sError = "Nur eine Log-Datei, bitte: " + sArg;
            return false;
        }
    }
    // Both work without a log file, but an error met in the loop above has already returned false.
    if (options.bHelp || options.bVersion)
        return true;
    if (options.sLogFile.empty()) {
        sError = "Keine Log-Datei angegeben";
        return false;
    }
    if (options.sSvgFile.empty())
        options.sSvgFile = svgNameFor(options.sLogFile);
    if (!bTitle)
        options.sTitle = argumentText(baseName(options.sLogFile));
    return true;
}
