#ifndef TALLYVOLT_RUNSETTINGS_H
#define TALLYVOLT_RUNSETTINGS_H

#include <cstddef>
#include <vector>

#include "mqttsettings.h"
#include "protocol.h"

// Built-in templates: the log-file name taken by "-f *", the header and the
// data line.
extern const char DEFAULT_FILENAME_FORMAT[];
extern const char DEFAULT_HEADER_FORMAT[];
extern const char DEFAULT_LINE_FORMAT[];

// What the command line sets, and what start-up derives from it. Filled
// before the first measurement; the loop only reads it, and the end of the
// run clears bFileoutput as it closes the log file.
struct RunSettings {
    // The longest path Windows takes (with the long-path prefix), so that
    // only the system ever refuses a name for its length: a folder deep in
    // a synchronised tree is soon past 160 characters.
    static constexpr std::size_t FILENAME_SIZE = 32768;
    static constexpr std::size_t HEADER_SIZE = 180;
    static constexpr std::size_t LINE_SIZE = 80;

    RunSettings();

    int intervall = 1;
    bool bChangeOnly = false;
    bool bSingleLine = false;
    bool bComArg = false;
    bool bFileoutput = false;
    // --duration: the run ends after this many milliseconds; 0: no limit.
    long long iDurationMs = 0;
    // --count: the run ends after this many data lines; 0: no limit.
    long iCount = 0;
    // --wait: meters that all fall silent do not end the run.
    bool bWait = false;
    // --json: one JSON object per data line instead of the header and the
    // data-line template.
    bool bJson = false;
    // --quiet: standard output gets the header and the data lines only.
    bool bQuiet = false;
    // --utf8: the log file in UTF-8 instead of code page 850.
    bool bUtf8 = false;
    // --utf8bom: UTF-8 as with --utf8, and a byte-order mark at the start
    // of the file, by which Excel and Notepad tell it from their code page.
    bool bUtf8Bom = false;
    // --kind: the kinds of meter a port is probed for; all by default.
    std::vector<MeterKind> kinds;
    // --mqtt, --mqtt-ca, --mqtt-discovery; the password start-up reads.
    MqttSettings mqtt;
    // Empty: no log file. A first character '*' stands for the built-in name.
    char sFilenameFormat[FILENAME_SIZE];
    // A first character '-' suppresses the header.
    char sHeaderFormat[HEADER_SIZE];
    char sLineFormat[LINE_SIZE];
    char sFilenameBuffer[FILENAME_SIZE];
};

#endif
