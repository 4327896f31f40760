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

// One rendering: the text so far and the numbers taken from each meter.
class Renderer {
public:
    Renderer(RenderedLine& line, const LineTimes& times) : line(line), times(times) {}

    // Writes the template from p on, tags referring to the meter at it, up
    // to the template's end, a '}' or (outside a block) a '{', and returns
    // the position of that character.
    const char* text(const char* p, MeterIter it, bool bInBlock)
    {
        const char* pStops = bInBlock ? STOPS_INSIDE : STOPS_OUTSIDE;
        for (;;) {
            const size_t nPlain = std::strcspn(p, pStops);
            ss.write(p, static_cast<std::streamsize>(nPlain));
            p += nPlain;
            switch (*p) {
            case '#':
                p = tag(p + 1, it);
                break;
            case '\\':
                ++p;
                if (*p == 'n')
                    ss.put('\n');
                else if (*p == 't')
                    ss.put('\t');
                // A backslash at the very end escapes nothing.
                if (*p != '\0')
                    ++p;
                break;
            default:
                return p;
            }
        }
    }

    std::string result() const { return ss.str(); }

private:
    int takeNumber(Meter* pMeter)
    {
        for (auto& taken : line.numbersTaken)
            if (taken.first == pMeter)
                return pMeter->nextNumber() + taken.second++;
        line.numbersTaken.emplace_back(pMeter, 1);
        return pMeter->nextNumber();
    }

    // Expands the tag whose letter is at p; the meter is *it, touched only
    // by the tags that need one. Returns the position behind the tag and
    // its format.
    const char* tag(const char* p, MeterIter it)
    {
        const char cLetter = *p;
        if (cLetter == '\0')
            throw AppTextError("illegal tag ");
        ++p;
        switch (cLetter) {
        case 'n': {
            FormattedNumber fn;
            parseNumberFormat(&p, fn);
            ss << fn(takeNumber(*it));
            break;
        }
        case 'v': {
            FormattedNumber fn;
            parseNumberFormat(&p, fn);
            const Meter& meter = **it;
            // A silent meter's old reading is no reading of now.
            if (meter.silent())
                break;
            // A display without a number shows its letters, never a made-up 0.
            if (meter.reading().shown == Reading::TEXT)
                ss << fn.padded(meter.reading().sDisplay);
            else
                ss << fn(meter.value());
            break;
        }
        case 'p': ss << "COM" << (*it)->getPort(); break;
        case 'u': ss << ((*it)->silent() ? "" : (*it)->unit()); break;
        case 'c': ss << ((*it)->silent() ? "" : (*it)->current()); break;
        case 'i': ss << ((*it)->silent() ? "" : (*it)->info()); break;
        case 'm': ss << (*it)->kindText(); break;
        case 'e': {
            FormattedTime ts;
            parseTimeFormat(&p, ts);
            ss << ts(Milliseconds{times.steady - (*it)->starttime()});
            break;
        }
        case 't': {
            FormattedTime ts;
            parseTimeFormat(&p, ts);
            ss << ts(Milliseconds{times.wall});
            break;
        }
        case 'd': {
            FormattedDate ds;
            parseDateFormat(&p, ds);
            ss << ds(Milliseconds{times.wall});
            break;
        }
        default: throw AppTextError(std::string("illegal tag ") + p);
        }
        return p;
    }

    RenderedLine& line;
    const LineTimes& times;
    std::ostringstream ss;
};

} // namespace

void RenderedLine::commit() const
{
    for (const auto& taken : numbersTaken)
        taken.first->setAscendingNumber(taken.first->nextNumber() - 1 + taken.second);
}

RenderedLine renderLine(const char* pFormat, MeterIter first, MeterIter end,
                        const LineTimes& times)
{
    RenderedLine line;
    Renderer renderer(line, times);
    const char* p = pFormat;
    for (;;) {
        p = renderer.text(p, first, false);
        if (*p != '{') {
            // The template's end, or a '}' outside a block that ends it early.
            line.bReachedEnd = *p == '\0';
            break;
        }
        const char* pBody = p + 1;
        const char* pClose = std::strchr(pBody, '}');
        // An unclosed block took the rest of the template as its body; the
        // text ends behind the first meter's part.
        if (pClose == nullptr) {
            if (first != end)
                renderer.text(pBody, first, true);
            break;
        }
        for (MeterIter it = first; it != end; ++it)
            renderer.text(pBody, it, true);
        p = pClose + 1;
    }
    line.sText = renderer.result();
    return line;
}

std::string expandLine(const char* pFormat, MeterIter first, MeterIter end,
                       const TemplateClocks& clocks)
{
    const RenderedLine line = renderLine(pFormat, first, end, clocks.now());
    line.commit();
    return line.sText;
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
