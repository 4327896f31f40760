#include "formatcheck.h"

#include <cstring>

#include "formatteddate.h"
#include "formattednumber.h"
#include "formattedtime.h"

namespace {

// How many characters of pFormat the formatter takes; 0 for none.
template <typename Formatter>
int takenLength(const char* pFormat)
{
    Formatter formatter;
    return formatter.setFormat(pFormat) ? formatter.getFormatLength() : 0;
}

// The same for the formatter of the tag cTag; -1 for a tag that takes no
// format, whose parenthesis is plain text anyway.
int formatLength(char cTag, const char* pFormat)
{
    switch (cTag) {
    case 'n':
    case 'v':
        return takenLength<FormattedNumber>(pFormat);
    case 'e':
    case 't':
        return takenLength<FormattedTime>(pFormat);
    case 'd':
        return takenLength<FormattedDate>(pFormat);
    default:
        return -1;
    }
}

}  // namespace

std::vector<FormatSlip> formatSlips(const char* pTemplate)
{
    std::vector<FormatSlip> slips;
    bool bInBlock = false;
    for (const char* p = pTemplate; *p != '\0';) {
        switch (*p) {
        case '\\':
            p += p[1] == '\0' ? 1 : 2;
            continue;
        case '{':
            bInBlock = true;
            break;
        case '}':
            // Outside a block it ends the text: nothing behind it is shown.
            if (!bInBlock)
                return slips;
            bInBlock = false;
            break;
        case '#': {
            const char cTag = p[1];
            if (cTag == '\0')
                return slips;
            p += 2;
            const int iTaken = *p == '(' ? formatLength(cTag, p + 1) : -1;
            if (iTaken < 0)
                continue;
            const char* pAfter = p + 1 + iTaken;
            if (*pAfter == ')') {
                p = pAfter + 1;
                continue;
            }
            // Plain text up to the ')' that was meant to close it, or to
            // whatever the template does next.
            std::size_t nRest = std::strcspn(pAfter, ")#\\{}");
            if (pAfter[nRest] == ')')
                ++nRest;
            if (nRest > 0) {
                const std::string sTag = std::string("#") + cTag;
                const std::string sFormat(p + 1, static_cast<std::size_t>(iTaken));
                slips.push_back({sTag + "(" + sFormat + std::string(pAfter, nRest),
                                 iTaken > 0 ? sTag + "(" + sFormat + ")" : sTag,
                                 std::string(pAfter, nRest)});
            }
            p = pAfter + nRest;
            continue;
        }
        default:
            break;
        }
        ++p;
    }
    return slips;
}
