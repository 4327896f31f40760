#ifndef TALLYVOLT_FS9922ENCODER_H
#define TALLYVOLT_FS9922ENCODER_H

#include "frameencoder.h"

// The models of the FS9922 family differ in what their frames carry.
enum class Fs9922Model {
    DMM4,   // 6000 counts, 60-segment bar, °C and °F (UT61C, UT61D)
    DMM3,   // 4000 counts, 40-segment bar, no temperature (UT61B)
    VC830,  // a DMM4 whose diode mode lights only the maker's symbol Z1
};

// What an FS9922 meter shows, as the 14 bytes it sends: sign, four ASCII
// digits, the point's place, four status bytes, the bar graph, CR LF.
// Besides the program's annunciators it takes "Bar": the bar graph is
// shown, at one segment per 100 counts. Throws std::invalid_argument for
// anything the model cannot show.
Frame encodeFs9922(const Display& display, Fs9922Model model);

#endif
