#ifndef TALLYVOLT_READING_H
#define TALLYVOLT_READING_H

// What one frame of a meter says, whatever protocol brought it: the number
// on the display in the unit shown (231.5 with "mV"), the unit with its
// prefix, AC or DC, the annunciators, and the kind of meter that sent it.
// Everything above the protocols reads meters through this alone.
//
// Texts are in code page 850, as the log writes them, and use the same
// words for every family, so that columns of different meters agree:
// prefixes n, my, m, k, M; units V, A, Ohm, F, Hz, %, HFE, \xF8C, \xF8F;
// annunciators as the table in units.h names them.
struct Reading {
    enum Shown : char {
        NUMBER,    // dValue holds it
        OVERLOAD,  // dValue is +inf or -inf, by the display's sign
        // The display shows letters or dashes ("oPEn", "Err", "----", "UL"),
        // which sDisplay holds as shown, sign and points included; dValue
        // is NaN, so that nothing takes it for a measured 0.
        TEXT,
    };

    double dValue = 0.0;
    Shown shown = NUMBER;
    // Sign, four places and three points at most.
    char sDisplay[12] = {};
    char sUnit[8] = {};
    char sCurrent[4] = {};  // "DC", "AC" or empty
    char sInfo[80] = {};    // annunciators, separated by single spaces
    // Names the meter in lines and lists ("DT-9062", "UT61E", "FS9922"):
    // the model where the protocol row or --kind knows it, else the chip
    // family. Static text.
    const char* sKind = "";

    // The number in the unit without its prefix: 231.5 mV gives 0.2315.
    double baseValue() const;
};

#endif
