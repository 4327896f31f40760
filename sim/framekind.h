#ifndef TALLYVOLT_FRAMEKIND_H
#define TALLYVOLT_FRAMEKIND_H

#include "frameencoder.h"

#include <array>
#include <string>

enum class ChipFamily { DT9062, FS9922, ES51922 };

// A kind of meter the simulator plays: its chip family, the model where
// the family's frames differ by model, and its line.
struct FrameKind {
    const char* sWord;  // as --meter and --kind take it: "ut61d"
    ChipFamily family;
    int iModel;  // the family encoder's model, where it has models
    int iBaud;
    int iPlaces;  // digit places of the display
    // Sent ahead of a frame to spoil the line, none of them a byte that can
    // begin a frame of the kind, and within the line's data bits.
    std::array<unsigned char, 4> garbage;

    // 8N1 and 7O1 alike: start bit, 8 bits of data or data and parity,
    // stop bit.
    double byteSeconds() const { return 10.0 / iBaud; }
};

const FrameKind& dt9062Kind();
// The kind a word names (any case); null for none.
const FrameKind* frameKindOf(const std::string& sWord);
// The words, for messages: "dt9062, fs9922, ...".
std::string frameKindWords();

// What the display shows as a frame of the kind. Throws
// std::invalid_argument for anything the kind cannot show.
Frame encodeFrame(const FrameKind& kind, const Display& display);

// Reads a display in the simulator's syntax (see dt9062sim --help) and
// checks that the kind can show it; false with a message in error if not.
bool parseDisplay(const FrameKind& kind, const std::string& text, Display& display,
                  std::string& error);

#endif
