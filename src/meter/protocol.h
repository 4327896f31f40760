#ifndef TALLYVOLT_PROTOCOL_H
#define TALLYVOLT_PROTOCOL_H

#include <string>
#include <vector>

#include "reading.h"
#include "serialline.h"

// A meter protocol is a row: its line, its frame size and three functions
// of the family's own file. A family of meter chips is one file that
// defines them and one row in protocols.cpp.
struct MeterModel {
    const char* sWord;   // as --kind takes it: "ut61d"
    const char* sShown;  // as lines and lists show it: "UT61D"
    int iVariant;        // what the family's parse must know of the model
};

struct Protocol {
    static constexpr int MAX_FRAME_SIZE = 32;

    const char* sFamily;  // as --kind takes it: "fs9922"
    const char* sShown;   // the kind shown when no model is named
    std::vector<MeterModel> models;
    SerialLine line;
    int iFrameSize;
    // Whether the first iCount bytes (iCount < iFrameSize) can begin a
    // frame: the finder drops bytes from the front until they can.
    bool (*fits)(const unsigned char* bytes, int iCount);
    // Whether iFrameSize bytes are a frame that parse can take.
    bool (*valid)(const unsigned char* frame);
    // A valid frame as a reading, sKind left for the caller.
    void (*parse)(const unsigned char* frame, int iVariant, Reading& reading);
};

// Every protocol the program knows, in the order a search tries them.
const std::vector<Protocol>& protocols();

// What a port is probed for and how a found meter is named: a protocol,
// and the model when --kind named one.
struct MeterKind {
    const Protocol* pProtocol;
    const MeterModel* pModel;  // null: the row's own name
    const char* shown() const { return pModel ? pModel->sShown : pProtocol->sShown; }
    int variant() const { return pModel ? pModel->iVariant : 0; }
};

// The kinds of a --kind list ("ut61e,dt9062"; family or model words, any
// case), in the table's order, each family once; an empty list gives every
// protocol. False, with the unknown word in sUnknown, for a word that
// names none.
bool kindsOf(const std::string& sList, std::vector<MeterKind>& kinds, std::string& sUnknown);

// Decodes a frame that valid() accepted into a reading named by kind.
Reading readingOf(const MeterKind& kind, const unsigned char* frame);

#endif
