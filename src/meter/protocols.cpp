/*
 * Holds the protocol table and turns a list of kind words into entries of it. The table is built
 * once, on first use, and the kinds handed out point into it, so those pointers stay good for the
 * whole run. Decoding later goes through the kind: its protocol parses the frame, its model, if
 * named, gives variant and shown name.
 */
#include "protocol.h"

#include <algorithm>
#include <cctype>

#include "families.h"

namespace {

// Every cable of these meters is optically isolated and draws its power
// from DTR raised against RTS lowered.
constexpr SerialLine LINE_2400_8N1{2400, 8, 0, 0, true, false};

// The chip's own 19230 baud is 0.16 % off 19200: well inside a UART's
// tolerance.
constexpr SerialLine LINE_19200_7O1{19200, 7, 1, 0, true, false};

}  // namespace

const std::vector<Protocol>& protocols()
{
    static const std::vector<Protocol> table = {
        {"dt9062", "DT-9062", {{"dt9062", "DT-9062", 0}}, LINE_2400_8N1, DT9062_FRAME_SIZE,
         dt9062Fits, dt9062Valid, dt9062Parse},
        {"fs9922", "FS9922",
         {{"ut61b", "UT61B", 0}, {"ut61c", "UT61C", 0}, {"ut61d", "UT61D", 0},
          {"vc830", "VC-830", FS9922_VARIANT_VC830}},
         LINE_2400_8N1, FS9922_FRAME_SIZE, fs9922Fits, fs9922Valid, fs9922Parse},
        {"es51922", "UT61E", {{"ut61e", "UT61E", 0}, {"td2200", "TD2200", 0}}, LINE_19200_7O1,
         ES51922_FRAME_SIZE, es51922Fits, es51922Valid, es51922Parse},
    };
    return table;
}

namespace {

std::string lowered(std::string sWord)
{
    std::transform(sWord.begin(), sWord.end(), sWord.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return sWord;
}

}  // namespace

bool kindsOf(const std::string& sList, std::vector<MeterKind>& kinds, std::string& sUnknown)
{
    kinds.clear();
    const std::vector<Protocol>& table = protocols();
    // One slot per table row keeps the table's order and each family single: in "ut61b,ut61d" the
    // second word overwrites the first, and UT61D stays.
    std::vector<MeterKind> named(table.size(), MeterKind{nullptr, nullptr});
    std::size_t iStart = 0;
    // A list ending in a comma yields a last empty word: "ut61e," has size 6, iStart becomes 6,
    // and the empty word is refused as unknown.
    while (iStart <= sList.size() && !sList.empty()) {
        std::size_t iEnd = sList.find(',', iStart);
        if (iEnd == std::string::npos)
            iEnd = sList.size();
        const std::string sWord = sList.substr(iStart, iEnd - iStart);
        const std::string sLower = lowered(sWord);
        bool bKnown = false;
        for (std::size_t i = 0; i < table.size() && !bKnown; ++i) {
            // The family word goes first: "dt9062" is also a model word, and gives the row without
            // a model.
            if (sLower == table[i].sFamily) {
                named[i] = MeterKind{&table[i], nullptr};
                bKnown = true;
            }
            for (const MeterModel& model : table[i].models) {
                if (!bKnown && sLower == model.sWord) {
                    named[i] = MeterKind{&table[i], &model};
                    bKnown = true;
                }
            }
        }
        if (!bKnown) {
            // The word as typed, not lowered; kinds is still empty.
            sUnknown = sWord;
            return false;
        }
        iStart = iEnd + 1;
    }
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (sList.empty())
            kinds.push_back(MeterKind{&table[i], nullptr});
        else if (named[i].pProtocol)
            kinds.push_back(named[i]);
    }
    return true;
}

Reading readingOf(const MeterKind& kind, const unsigned char* frame)
{
    Reading reading;
    kind.pProtocol->parse(frame, kind.variant(), reading);
    reading.sKind = kind.shown();
    return reading;
}
