#include "framekind.h"

#include "es51922encoder.h"
#include "fs9922encoder.h"

#include <cctype>

namespace {

// Bytes a DT9062 frame never begins with (its first byte is 0x1_), none of
// them a sign for the FS9922 either.
constexpr std::array<unsigned char, 4> GARBAGE_8BIT = {0x55, 0xAA, 0xFF, 0x3C};
// Seven bits and outside 0x30..0x3F, where every byte of an ES51922 frame
// before its CR LF lies.
constexpr std::array<unsigned char, 4> GARBAGE_7BIT = {0x55, 0x2A, 0x7F, 0x41};

const FrameKind KINDS[] = {
    {"dt9062", ChipFamily::DT9062, 0, 2400, 4, GARBAGE_8BIT},
    {"fs9922", ChipFamily::FS9922, static_cast<int>(Fs9922Model::DMM4), 2400, 4, GARBAGE_8BIT},
    {"ut61b", ChipFamily::FS9922, static_cast<int>(Fs9922Model::DMM3), 2400, 4, GARBAGE_8BIT},
    {"ut61c", ChipFamily::FS9922, static_cast<int>(Fs9922Model::DMM4), 2400, 4, GARBAGE_8BIT},
    {"ut61d", ChipFamily::FS9922, static_cast<int>(Fs9922Model::DMM4), 2400, 4, GARBAGE_8BIT},
    {"vc830", ChipFamily::FS9922, static_cast<int>(Fs9922Model::VC830), 2400, 4, GARBAGE_8BIT},
    {"es51922", ChipFamily::ES51922, 0, 19200, 5, GARBAGE_7BIT},
    {"ut61e", ChipFamily::ES51922, 0, 19200, 5, GARBAGE_7BIT},
};

// The words of a display other than digits and unit, whichever kind shows
// them; the kind's encoder refuses those it has not.
constexpr const char* CURRENTS[] = {"DC", "AC"};
constexpr const char* ANNUNCIATORS[] = {"Auto", "hold", "Diff", "Max", "Min", "Ton", "Diode",
                                        "Batt", "APO",  "RS232", "UL",  "Bar"};

template <std::size_t N>
bool among(const char* const (&words)[N], const std::string& word)
{
    for (const char* w : words) {
        if (word == w)
            return true;
    }
    return false;
}

}  // namespace

const FrameKind& dt9062Kind()
{
    return KINDS[0];
}

const FrameKind* frameKindOf(const std::string& sWord)
{
    std::string lower = sWord;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const FrameKind& kind : KINDS) {
        if (lower == kind.sWord)
            return &kind;
    }
    return nullptr;
}

std::string frameKindWords()
{
    std::string words;
    for (const FrameKind& kind : KINDS)
        words += (words.empty() ? "" : ", ") + std::string(kind.sWord);
    return words;
}

Frame encodeFrame(const FrameKind& kind, const Display& display)
{
    switch (kind.family) {
    case ChipFamily::FS9922: return encodeFs9922(display, static_cast<Fs9922Model>(kind.iModel));
    case ChipFamily::ES51922: return encodeEs51922(display);
    case ChipFamily::DT9062: break;
    }
    return encodeFrame(display);
}

bool parseDisplay(const FrameKind& kind, const std::string& text, Display& display,
                  std::string& error)
{
    Display parsed;
    std::string::size_type start = text.find(',');
    parsed.digits = text.substr(0, start);
    while (start != std::string::npos) {
        std::string::size_type end = text.find(',', start + 1);
        std::string token = text.substr(start + 1, end == std::string::npos ? end : end - start - 1);
        start = end;
        if (among(ANNUNCIATORS, token)) {
            parsed.info += (parsed.info.empty() ? "" : " ") + token;
            continue;
        }
        std::string* field = among(CURRENTS, token) ? &parsed.current : &parsed.unit;
        if (token == "degC")
            token = "\xF8" "C";
        else if (token == "degF")
            token = "\xF8" "F";
        if (!field->empty()) {
            error = "\"" + text + "\" shows two " + (field == &parsed.unit ? "units" : "kinds of current");
            return false;
        }
        *field = token;
    }
    try {
        encodeFrame(kind, parsed);
    } catch (const std::invalid_argument& e) {
        // The degree sign as the command line wrote it, not as the log does.
        std::string what = e.what();
        for (std::string::size_type i = what.find('\xF8'); i != std::string::npos; i = what.find('\xF8'))
            what.replace(i, 1, "deg");
        error = "\"" + text + "\": " + what + " (" + kind.sWord + ")";
        return false;
    }
    display = parsed;
    return true;
}
