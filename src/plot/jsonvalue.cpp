/*
 * Turns a text into a tree of JsonValue by recursive descent. parseJson clears the result and
 * hands it to a Parser, whose one index i moves forward through the text. A parse method starts
 * with i on the first character of its value and leaves it just past the end, so no positions are
 * handed around. Failure is a plain false passed up through the callers; neither i nor the
 * half-filled tree is put back.
 */
#include "jsonvalue.h"

#include <charconv>
#include <cstring>

namespace {

// A log's lines nest three deep; a text that nests far deeper is no log,
// and must not run the parser out of stack.
constexpr int MAX_DEPTH = 32;

class Parser {
public:
    explicit Parser(std::string_view text) : text(text) {}

    bool document(JsonValue& value)
    {
        // Blanks are skipped once more before the end is tested, so "{} " passes and "{} x" fails.
        return parseValue(value, 0) && (skipBlanks(), i == text.size());
    }

private:
    void skipBlanks()
    {
        // strchr also finds the terminating NUL of its list, so without the last test a NUL byte
        // would pass as a blank.
        while (i < text.size() && std::strchr(" \t\r\n", text[i]) && text[i] != '\0')
            ++i;
    }

    bool take(char c)
    {
        skipBlanks();
        if (i < text.size() && text[i] == c) {
            ++i;
            return true;
        }
        return false;
    }

    bool word(std::string_view sWord)
    {
        // Near the end substr yields a shorter piece, which compares unequal. It would throw if i
        // were past the end, so i must never exceed text.size().
        if (text.substr(i, sWord.size()) != sWord)
            return false;
        i += sWord.size();
        return true;
    }

    bool parseValue(JsonValue& value, int iDepth)
    {
        // The outermost value has depth 0, so 33 arrays inside one another pass and the 34th
        // fails.
        if (iDepth > MAX_DEPTH)
            return false;
        skipBlanks();
        if (i >= text.size())
            return false;
        switch (text[i]) {
        case '{': return parseObject(value, iDepth);
        case '[': return parseArray(value, iDepth);
        case '"': value.kind = JsonValue::STRING; return parseString(value.sValue);
        case 't': value.kind = JsonValue::BOOLEAN; value.bValue = true; return word("true");
        // bValue is still false from the JsonValue's default.
        case 'f': value.kind = JsonValue::BOOLEAN; return word("false");
        case 'n': value.kind = JsonValue::NUL; return word("null");
        default: value.kind = JsonValue::NUMBER; return parseNumber(value.dValue);
        }
    }

    bool parseObject(JsonValue& value, int iDepth)
    {
        value.kind = JsonValue::OBJECT;
        ++i;
        // The empty object is settled here because the loop demands a name after the brace and
        // after each comma; {"a":1,} therefore fails.
        if (take('}'))
            return true;
        do {
            std::string sName;
            skipBlanks();
            if (i >= text.size() || text[i] != '"' || !parseString(sName) || !take(':'))
                return false;
            // The value is parsed in place, in the member just added. Deeper calls append only to
            // that member's own vectors, so the reference to it stays valid. A repeated name is
            // kept as a further member.
            value.members.emplace_back(std::move(sName), JsonValue());
            if (!parseValue(value.members.back().second, iDepth + 1))
                return false;
        } while (take(','));
        return take('}');
    }

    bool parseArray(JsonValue& value, int iDepth)
    {
        value.kind = JsonValue::ARRAY;
        ++i;
        if (take(']'))
            return true;
        do {
            value.items.emplace_back();
            if (!parseValue(value.items.back(), iDepth + 1))
                return false;
        } while (take(','));
        return take(']');
    }

    // JSON's number: a minus, digits without a leading zero, a fraction,
    // an exponent.
    bool parseNumber(double& dValue)
    {
        const size_t iStart = i;
        if (i < text.size() && text[i] == '-')
            ++i;
        const size_t nInteger = digits();
        // "-07" has two integer digits and the first is 0, so it is refused; "0" and "0.5" pass.
        if (nInteger == 0 || (nInteger > 1 && text[i - nInteger] == '0'))
            return false;
        if (i < text.size() && text[i] == '.') {
            ++i;
            if (digits() == 0)
                return false;
        }
        if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
            ++i;
            if (i < text.size() && (text[i] == '+' || text[i] == '-'))
                ++i;
            if (digits() == 0)
                return false;
        }
        const char* pEnd = text.data() + i;
        // from_chars needs no terminator and ignores the locale, so the point is always the
        // decimal sign. A number too large for a double, such as 1e999, is refused through ec.
        const auto result = std::from_chars(text.data() + iStart, pEnd, dValue);
        return result.ec == std::errc() && result.ptr == pEnd;
    }

    size_t digits()
    {
        const size_t iStart = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i - iStart;
    }

    bool hex4(unsigned& iCode)
    {
        if (i + 4 > text.size())
            return false;
        iCode = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i++];
            const int iDigit = c >= '0' && c <= '9'   ? c - '0'
                               : c >= 'a' && c <= 'f' ? c - 'a' + 10
                               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                      : -1;
            if (iDigit < 0)
                return false;
            // "00e4" gives 0, 0, 14 and then 14 * 16 + 4 = 228.
            iCode = iCode << 4 | static_cast<unsigned>(iDigit);
        }
        return true;
    }

    // Code 0xE4 takes the second branch: 0xC0 | 3 is C3 and 0x80 | 0x24 is A4. Surrogate halves
    // must be joined or refused before they get here.
    static void putUtf8(std::string& sOut, unsigned iCode)
    {
        if (iCode < 0x80) {
            sOut += static_cast<char>(iCode);
        } else if (iCode < 0x800) {
            sOut += static_cast<char>(0xC0 | iCode >> 6);
            sOut += static_cast<char>(0x80 | (iCode & 0x3F));
        } else if (iCode < 0x10000) {
            sOut += static_cast<char>(0xE0 | iCode >> 12);
            sOut += static_cast<char>(0x80 | (iCode >> 6 & 0x3F));
            sOut += static_cast<char>(0x80 | (iCode & 0x3F));
        } else {
            sOut += static_cast<char>(0xF0 | iCode >> 18);
            sOut += static_cast<char>(0x80 | (iCode >> 12 & 0x3F));
            sOut += static_cast<char>(0x80 | (iCode >> 6 & 0x3F));
            sOut += static_cast<char>(0x80 | (iCode & 0x3F));
        }
    }

    // From the opening quote at i; the text's own bytes pass as they are.
    bool parseString(std::string& sOut)
    {
        ++i;
        while (i < text.size()) {
            const char c = text[i++];
            if (c == '"')
                return true;
            // The cast matters where char is signed: bytes of UTF-8 from 0x80 up would be negative
            // and count as control characters.
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                sOut += c;
                continue;
            }
            if (i >= text.size())
                return false;
            const char cEscaped = text[i++];
            static const char ESCAPES[] = "\"\\/bfnrt";
            static const char REPLACED[] = "\"\\/\b\f\n\r\t";
            const char* pPlain = std::strchr(ESCAPES, cEscaped);
            // Both tables must keep the same order, as the position in one indexes the other. The
            // NUL test stops strchr from matching the end of ESCAPES.
            if (cEscaped != '\0' && pPlain) {
                sOut += REPLACED[pPlain - ESCAPES];
                continue;
            }
            unsigned iCode = 0;
            if (cEscaped != 'u' || !hex4(iCode))
                return false;
            // A pair of escapes for a character beyond the first plane.
            if (iCode >= 0xD800 && iCode < 0xDC00) {
                unsigned iLow = 0;
                if (!word("\\u") || !hex4(iLow) || iLow < 0xDC00 || iLow >= 0xE000)
                    return false;
                // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                iCode = 0x10000 + ((iCode - 0xD800) << 10) + (iLow - 0xDC00);
            } else if (iCode >= 0xDC00 && iCode < 0xE000) {
                return false;
            }
            putUtf8(sOut, iCode);
        }
        return false;
    }

    std::string_view text;
    size_t i = 0;
};

}  // namespace

// Of equal names the first wins. The pointer leads into members and is good only until that vector
// changes.
const JsonValue* JsonValue::member(std::string_view name) const
{
    for (const auto& m : members)
        if (m.first == name)
            return &m.second;
    return nullptr;
}

bool parseJson(std::string_view text, JsonValue& value)
{
    // The parser appends to strings and vectors and relies on the defaults, so a value used before
    // must be emptied first.
    value = JsonValue();
    return Parser(text).document(value);
}
