#ifndef TALLYVOLT_FORMATCHECK_H
#define TALLYVOLT_FORMATCHECK_H

#include <string>
#include <vector>

// A format in parentheses behind a tag that is not taken whole: the tag
// then shows what it could take (or its default format), and the rest
// stands in every line as plain text. #t(hh:mm:ss,sss) is #t(hh:mm:ss)
// followed by ",sss)"; #v(x) is #v followed by "x)".
struct FormatSlip {
    std::string sTyped;  // the tag and its parentheses as typed: #t(hh:mm:ss,sss)
    std::string sTaken;  // what the tag shows: #t(hh:mm:ss), or #t for its default
    std::string sRest;   // what follows it as plain text: ,sss)
};

// The slips of a template, in its order. A format that runs to the end of
// the template or of its block, or whose closing parenthesis is missing
// with nothing after it, shows nothing extra and is no slip.
std::vector<FormatSlip> formatSlips(const char* pTemplate);

#endif
