#ifndef TALLYVOLT_ES51922ENCODER_H
#define TALLYVOLT_ES51922ENCODER_H

#include "frameencoder.h"

// What an ES51922 meter (UT61E) shows, as the 14 bytes it sends: range,
// five ASCII digits, function, status, four option bytes, CR LF, each of
// the first twelve in 0x30..0x3F with bit 7 clear (the line adds the odd
// parity). The range is the one whose display has the unit and the point
// where the digits have them ("1.2345" V: 2.2000 V; "123.45" mV: 220.00
// mV); an overload without a point takes the unit's top range. Ton and
// Diode pick the continuity and diode functions; "UL" marks an under-range
// display. A reading in °F is sent as the chip does, in tenths of °C.
// Throws std::invalid_argument for anything the chip cannot show.
Frame encodeEs51922(const Display& display);

#endif
