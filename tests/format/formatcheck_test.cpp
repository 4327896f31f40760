// Formats in parentheses that a template does not take whole, found before
// the first line shows them as text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formatcheck.h"

namespace {

std::string slipsOf(const char* pTemplate)
{
    std::string sSlips;
    for (const FormatSlip& slip : formatSlips(pTemplate))
        sSlips += slip.sTyped + " -> " + slip.sTaken + " + " + slip.sRest + ";";
    return sSlips;
}

TEST(FormatSlips, FormatsNotTakenWholeAreFoundWithWhatTheLineShows)
{
    const struct {
        const char* pTemplate;
        const char* pSlips;
    } cases[] = {
        // Taken whole, with or without their parentheses; default formats.
        {"#n(3)\t#v(8,3) #e(hh:mm) #t(hh:mm:ss.sss) #d(yyyy-mm-dd) #v() #v", ""},
        // No format for these tags: the parenthesis is plain text anyway.
        {"#u(5) #p(x) #c() #i(a)", ""},
        // Cut off at the end of the template or the block: nothing follows.
        {"#v(8.2", ""},
        {"{#v(8.2}x", ""},
        {"#t(hh:mm:ss,sss)", "#t(hh:mm:ss,sss) -> #t(hh:mm:ss) + ,sss);"},
        {"{#v(8,3,1)\t}", "#v(8,3,1) -> #v(8,3) + ,1);"},
        {"#v(x) #t(hh)", "#v(x) -> #v + x);#t(hh) -> #t + hh);"},
        // Without its ')' the rest runs up to what the template does next.
        {"#d(yy.mm #v", "#d(yy.mm  -> #d + yy.mm ;"},
        // Escapes and text behind a '}' that ends the template are no tags.
        {"\\#v(x) a}#v(x)", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(slipsOf(c.pTemplate), c.pSlips) << c.pTemplate;
}

}  // namespace
