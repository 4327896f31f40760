/*
 * Checks an XML text in one pass from left to right, without building a tree. Encoding and control
 * characters are checked over the whole text first; then a loop sorts what it meets into text,
 * comments, instructions and tags, and a stack of open element names matches the end tags. The
 * methods that read markup share the position i and move it past what they accept. The first
 * failure ends the check.
 */
#include "xmlcheck.h"

#include <set>
#include <vector>

#include "textcode.h"

namespace {

// Bytes from 0x80 up belong to multi-byte UTF-8 characters and are all taken as part of a name.
// The cast is needed because char may be signed.
bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':'
           || static_cast<unsigned char>(c) >= 0x80;
}

bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// The four blanks of XML only; std::isspace would also take vertical tab and form feed.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Keeps only a reference to the text, which must outlive it. The position is not reset, so one
// Parser serves for one call of document.
class Parser {
public:
    explicit Parser(const std::string& text) : s(text) {}

    bool document(std::string& sWhy)
    {
        if (!isUtf8(s))
            return fail("not UTF-8", sWhy);
        // The loop variable is unsigned because a signed char from 0x80 up would be negative and
        // pass for a control character.
        for (unsigned char c : s) {
            if (c < 0x20 && !isSpace(static_cast<char>(c)))
                return fail("control character", sWhy);
        }
        if (s.compare(0, 5, "<?xml") == 0 && !skipPast("?>"))
            return fail("unclosed declaration", sWhy);
        bool bRootSeen = false;
        // Names of the elements entered but not yet left, the innermost last; empty means outside
        // the root.
        std::vector<std::string> open;
        while (i < s.size()) {
            if (s[i] != '<') {
                const size_t iStart = i;
                while (i < s.size() && s[i] != '<')
                    ++i;
                const std::string text = s.substr(iStart, i - iStart);
                if (open.empty() && text.find_first_not_of(" \t\r\n") != std::string::npos)
                    return fail("text outside the root element", sWhy);
                if (!references(text))
                    return fail("bad reference in text", sWhy);
                continue;
            }
            // The special openings are tried before the plain start tag, since they begin with '<'
            // as well.
            if (s.compare(i, 4, "<!--") == 0) {
                if (!skipPast("-->"))
                    return fail("unclosed comment", sWhy);
            } else if (s.compare(i, 2, "<?") == 0) {
                if (!skipPast("?>"))
                    return fail("unclosed processing instruction", sWhy);
            } else if (s.compare(i, 2, "</") == 0) {
                i += 2;
                const std::string sName = name();
                // Blanks may stand between the name and '>', but not before the name, where name()
                // would return an empty string.
                while (i < s.size() && isSpace(s[i]))
                    ++i;
                if (sName.empty() || i >= s.size() || s[i] != '>')
                    return fail("bad end tag", sWhy);
                ++i;
                if (open.empty() || open.back() != sName)
                    return fail("end tag </" + sName + "> does not match", sWhy);
                open.pop_back();
            } else {
                ++i;
                const std::string sName = name();
                if (sName.empty())
                    return fail("'<' without a name", sWhy);
                // After the root has closed, the stack is empty again while bRootSeen stays true,
                // which gives away a second root.
                if (open.empty() && bRootSeen)
                    return fail("second root element", sWhy);
                bRootSeen = true;
                bool bEmpty = false;
                if (!attributes(bEmpty))
                    return fail("bad attributes in <" + sName + ">", sWhy);
                // An element that closes itself has no end tag to wait for, so it never goes on
                // the stack.
                if (!bEmpty)
                    open.push_back(sName);
            }
        }
        if (!bRootSeen)
            return fail("no root element", sWhy);
        if (!open.empty())
            return fail("<" + open.back() + "> not closed", sWhy);
        return true;
    }

private:
    // The byte given is where the scan stands: 0 for the checks made before it starts, and the end
    // of the whole stretch for a bad reference in text.
    bool fail(const std::string& sReason, std::string& sWhy)
    {
        sWhy = sReason + " at byte " + std::to_string(i);
        return false;
    }

    // Leaves i where it was when pEnd does not follow.
    bool skipPast(const char* pEnd)
    {
        const size_t iEnd = s.find(pEnd, i);
        if (iEnd == std::string::npos)
            return false;
        i = iEnd + std::string(pEnd).size();
        return true;
    }

    // Returns an empty string and does not move i when no name starts here; the callers take that
    // as an error.
    std::string name()
    {
        const size_t iStart = i;
        if (i < s.size() && isNameStart(s[i])) {
            while (i < s.size() && isNameChar(s[i]))
                ++i;
        }
        return s.substr(iStart, i - iStart);
    }

    // Reads on from the element's name through the closing '>' or '/>'. It only ever sets bEmpty
    // to true, so the caller must start it as false.
    bool attributes(bool& bEmpty)
    {
        std::set<std::string> names;
        for (;;) {
            const size_t iBefore = i;
            while (i < s.size() && isSpace(s[i]))
                ++i;
            if (i >= s.size())
                return false;
            if (s[i] == '>') {
                ++i;
                return true;
            }
            if (s.compare(i, 2, "/>") == 0) {
                i += 2;
                bEmpty = true;
                return true;
            }
            if (i == iBefore)
                return false;  // attributes are separated by blanks
            const std::string sName = name();
            // insert reports false in second for a name already in the set, so a repeated
            // attribute is refused.
            if (sName.empty() || !names.insert(sName).second)
                return false;
            if (i >= s.size() || s[i] != '=')
                return false;
            ++i;
            if (i >= s.size() || (s[i] != '"' && s[i] != '\''))
                return false;
            const char cQuote = s[i++];
            // The value ends at the same kind of quote that opened it; the other kind may stand
            // inside.
            const size_t iEnd = s.find(cQuote, i);
            if (iEnd == std::string::npos)
                return false;
            const std::string sValue = s.substr(i, iEnd - i);
            if (sValue.find('<') != std::string::npos || !references(sValue))
                return false;
            i = iEnd + 1;
        }
    }

    // Each '&' needs a ';' after it and, between the two, one of the five predefined names or a
    // number. For &#176; the part looked at is #176.
    static bool references(const std::string& text)
    {
        for (size_t k = text.find('&'); k != std::string::npos; k = text.find('&', k + 1)) {
            const size_t iEnd = text.find(';', k);
            if (iEnd == std::string::npos)
                return false;
            const std::string sRef = text.substr(k + 1, iEnd - k - 1);
            static const std::set<std::string> NAMED = {"amp", "lt", "gt", "quot", "apos"};
            if (NAMED.count(sRef))
                continue;
            // The size tests refuse a number without digits, in which find_first_not_of would find
            // nothing wrong.
            const bool bHex = sRef.size() > 2 && sRef[0] == '#' && sRef[1] == 'x'
                              && sRef.find_first_not_of("0123456789abcdefABCDEF", 2)
                                     == std::string::npos;
            const bool bDecimal = sRef.size() > 1 && sRef[0] == '#'
                                  && sRef.find_first_not_of("0123456789", 1) == std::string::npos;
            if (!bHex && !bDecimal)
                return false;
        }
        return true;
    }

    const std::string& s;
    size_t i = 0;
};

}  // namespace

bool wellFormedXml(const std::string& text, std::string& sWhy)
{
    return Parser(text).document(sWhy);
}
