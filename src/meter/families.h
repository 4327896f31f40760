#ifndef TALLYVOLT_FAMILIES_H
#define TALLYVOLT_FAMILIES_H

#include "reading.h"

// The functions of each chip family's file, as protocols.cpp puts them in
// its rows: fits (can these bytes begin a frame), valid (is this a whole
// frame), parse (the frame as a reading).

// DT9062: the display's LCD segments.
constexpr int DT9062_FRAME_SIZE = 14;
bool dt9062Fits(const unsigned char* bytes, int iCount);
bool dt9062Valid(const unsigned char* frame);
void dt9062Parse(const unsigned char* frame, int iVariant, Reading& reading);

// FS9922: text digits and status bits. The VC-830 shows its diode mode
// differently from the other meters of the chip.
constexpr int FS9922_FRAME_SIZE = 14;
constexpr int FS9922_VARIANT_VC830 = 1;
bool fs9922Fits(const unsigned char* bytes, int iCount);
bool fs9922Valid(const unsigned char* frame);
void fs9922Parse(const unsigned char* frame, int iVariant, Reading& reading);

// ES51922: digits in ASCII with range and function codes.
constexpr int ES51922_FRAME_SIZE = 14;
bool es51922Fits(const unsigned char* bytes, int iCount);
bool es51922Valid(const unsigned char* frame);
void es51922Parse(const unsigned char* frame, int iVariant, Reading& reading);

#endif
