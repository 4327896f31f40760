#ifndef TALLYVOLT_SHOWNNUMBER_H
#define TALLYVOLT_SHOWNNUMBER_H

#include <string>

// The digits of a display as the chips that send numbers rather than
// segments need them: sign, digits, where the point stands, overload.
struct ShownNumber {
    bool bMinus = false;
    bool bOverload = false;  // "0L" or "OL"
    bool bPoint = false;
    // Places right of the point, blanks and the L of an overload included,
    // so that " 0.L " names the range whose point stands before the last
    // two places.
    int iDecimals = 0;
    // The places without sign and point, leading blanks as zeros, filled
    // with zeros at the front to iPlaces; empty for an overload.
    std::string digits;

    // The digits as a whole number.
    long units() const;
};

// Throws std::invalid_argument for text that is no number of at most
// iPlaces places: letters other than the overload's, a blank between
// digits, a point with no place on either side, no digit at all.
ShownNumber readShownNumber(const std::string& text, int iPlaces);

#endif
