#include "linetemplate.h"

#include <cstring>
#include <sstream>
#include <string>

#include "apperror.h"
#include "formatteddate.h"
#include "formattednumber.h"
#include "formattedtime.h"

namespace {

// The characters that end a run of plain text: tags, escapes, blocks. Blocks
// do not nest, so inside one a '{' is plain text: nested repetition would
// multiply with every level, and a template of braces alone would never end.
const char* const STOPS_OUTSIDE = "#\\{}";
const char* const STOPS_INSIDE = "#\\}";

// A format in parentheses right behind a tag: with a good format both
// parentheses go, without the ')' only '(' and the format, and with a text
// that is no format only the '('; that text is then plain text.
template <typename Formatter>
void parseFormat(const char** ppFormat, Formatter& formatter)
{
    const char* p = *ppFormat;
    if (*p != '(')
        return;
    ++p;
    if (formatter.setFormat(p))
        p += formatter.getFormatLength();
    if (*p == ')')
        ++p;
    *ppFormat = p;
}

// Expands the tag whose letter is at p; the meter is *it, touched only by
// the tags that need one. Returns the position behind the tag and its format.
const char* expandTag(std::ostream& ss, const char* p, Dt9062Iter it,
                      const TemplateClocks& clocks)
{
    char cLetter = *p;
    if (cLetter == '\0')
        throw AppTextError("illegal tag ");
    ++p;
    switch (cLetter) {
    case 'n': {
        FormattedNumber fn;
        parseNumberFormat(&p, fn);
        ss << fn((*it)->ascendingNumber());
        break;
    }
    case 'v': {
        FormattedNumber fn;
        parseNumberFormat(&p, fn);
        ss << fn((*it)->value());
        break;
    }
    case 'p': ss << "COM" << (*it)->getPort(); break;
    case 'u': ss << (*it)->unit(); break;
    case 'c': ss << (*it)->current(); break;
    case 'i': ss << (*it)->info(); break;
    case 'e': {
        FormattedTime ts;
        parseTimeFormat(&p, ts);
        ss << ts(clocks.steady() - (*it)->starttime());
        break;
    }
    case 't': {
        FormattedTime ts;
        parseTimeFormat(&p, ts);
        ss << ts(clocks.wall());
        break;
    }
    case 'd': {
        FormattedDate ds;
        parseDateFormat(&p, ds);
        ss << ds(clocks.wall());
        break;
    }
    default: throw AppTextError(std::string("illegal tag ") + p);
    }
    return p;
}

// Writes the template from p on, tags referring to the meter at it, up to
// the template's NUL, a '}' or (outside a block) a '{', and returns the
// position of that character.
const char* expandText(std::ostream& ss, const char* p, Dt9062Iter it,
                       const TemplateClocks& clocks, bool bInBlock)
{
    const char* pStops = bInBlock ? STOPS_INSIDE : STOPS_OUTSIDE;
    for (;;) {
        size_t nPlain = std::strcspn(p, pStops);
        ss.write(p, static_cast<std::streamsize>(nPlain));
        p += nPlain;
        switch (*p) {
        case '#':
            p = expandTag(ss, p + 1, it, clocks);
            break;
        case '\\':
            ++p;
            if (*p == 'n')
                ss.put('\n');
            else if (*p == 't')
                ss.put('\t');
            // A backslash at the very end escapes nothing; the NUL stays.
            if (*p != '\0')
                ++p;
            break;
        default:
            return p;
        }
    }
}

} // namespace

bool parseLine(std::ostream& ss, const char* pFormat, Dt9062Iter first, Dt9062Iter end,
               const TemplateClocks& clocks)
{
    const char* p = pFormat;
    for (;;) {
        p = expandText(ss, p, first, clocks, false);
        if (*p != '{') {
            // The template's end, or a '}' outside a block that ends it early.
            ss.put('\0');
            return *p == '\0';
        }
        const char* pBody = p + 1;
        for (Dt9062Iter it = first; it != end; ++it)
            if (*expandText(ss, pBody, it, clocks, true) == '\0')
                ss.put('\0');
        const char* pClose = std::strchr(pBody, '}');
        // An unclosed block took the rest of the template as its body.
        if (pClose == nullptr)
            return true;
        p = pClose + 1;
    }
}

std::string expandLine(const char* pFormat, Dt9062Iter first, Dt9062Iter end,
                       const TemplateClocks& clocks)
{
    std::ostringstream ss;
    parseLine(ss, pFormat, first, end, clocks);
    std::string sText = ss.str();
    const std::size_t iEnd = sText.find('\0');
    if (iEnd != std::string::npos)
        sText.resize(iEnd);
    return sText;
}

void parseNumberFormat(const char** ppFormat, FormattedNumber& fn)
{
    parseFormat(ppFormat, fn);
}

void parseTimeFormat(const char** ppFormat, FormattedTime& ts)
{
    parseFormat(ppFormat, ts);
}

void parseDateFormat(const char** ppFormat, FormattedDate& ds)
{
    parseFormat(ppFormat, ds);
}
