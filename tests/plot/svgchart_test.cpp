// The chart's parts in the SVG text: panels by unit, gaps, overloads,
// markup in texts.

#include "svgchart.h"

#include <gtest/gtest.h>

#include <limits>
#include <regex>
#include <sstream>

#include "textparts.h"
#include "svgseries.h"
#include "xmlcheck.h"

namespace {

const double INF = std::numeric_limits<double>::infinity();
const double GAP = std::numeric_limits<double>::quiet_NaN();

PlotLog threeMeters()
{
    PlotLog log;
    log.timeKind = TimeKind::ELAPSED;
    log.sStart = "Start am 5.3.2024 um 09:05:07 Uhr";
    log.times = {0, 1, 2, 3, 4, 5};
    log.series = {{"COM3", "V", {1, 2, GAP, GAP, 3, 4}},
                  {"COM4", "mA", {5, INF, 6, 7, -INF, 8}},
                  {"COM5", "V", {2, 2, 2, 2, 2, 2}}};
    return log;
}

std::string svgOf(const PlotLog& log, const std::string& sTitle)
{
    std::ostringstream os;
    writeSvg(os, log, sTitle);
    return os.str();
}

TEST(SvgChart, OnePanelPerUnitWithLegendAndSubtitle)
{
    const std::string svg = svgOf(threeMeters(), "Netzteil");
    std::string sWhy;
    EXPECT_TRUE(wellFormedXml(svg, sWhy)) << sWhy;
    EXPECT_EQ(occurrences(svg, "<g class=\"panel\">"), 2u);
    EXPECT_EQ(occurrences(svg, "<g class=\"series\""), 3u);
    for (const char* pText : {">COM3<", ">COM4<", ">COM5<", ">Netzteil<",
                              ">Start am 5.3.2024 um 09:05:07 Uhr<", " V<", " mA<",
                              ">Zeit seit Start [s]<"})
        EXPECT_NE(svg.find(pText), std::string::npos) << pText;
}

TEST(SvgChart, GapsAndOverloadsBreakTheLine)
{
    const std::string svg = svgOf(threeMeters(), "x");
    const std::vector<std::string> paths = seriesPaths(svg);
    ASSERT_EQ(paths.size(), 3u);
    // Panel V first: COM3 in two pieces around its gap, COM5 whole; then
    // panel mA: COM4 in pieces between its overloads.
    EXPECT_EQ(occurrences(paths[0], "M"), 2u) << paths[0];
    EXPECT_EQ(occurrences(paths[1], "M"), 1u) << paths[1];
    EXPECT_EQ(occurrences(paths[2], "M"), 3u) << paths[2];
    // An overload marker at the top and one at the bottom of the mA panel,
    // besides the two of the legend.
    EXPECT_EQ(occurrences(svg, "l-4 7h8z"), 2u);
    EXPECT_EQ(occurrences(svg, "l-4 -7h8z"), 2u);
}

// A reading holds until the next line: the line goes across at the
// reading's height, then up or down to the next one, never aslant.
TEST(SvgChart, ReadingsAreDrawnAsSteps)
{
    PlotLog log;
    log.timeKind = TimeKind::ELAPSED;
    log.times = {0, 10, 11, 30};
    log.series = {{"COM3", "V", {1, 3, 2, 2.5}}};
    const std::vector<std::string> paths = seriesPaths(svgOf(log, "x"));
    ASSERT_EQ(paths.size(), 1u);
    static const std::regex STEPS("M[0-9.]+ [0-9.]+(H[0-9.]+V[0-9.]+){3}");
    EXPECT_TRUE(std::regex_match(paths[0], STEPS)) << paths[0];
}

TEST(SvgChart, MarkupInTextsIsEscaped)
{
    PlotLog log = threeMeters();
    log.series[0].sName = "<COM3 & \"A\">";
    const std::string svg = svgOf(log, "Netzteil <1> & 2\x01");
    std::string sWhy;
    EXPECT_TRUE(wellFormedXml(svg, sWhy)) << sWhy;
    EXPECT_NE(svg.find("Netzteil &lt;1&gt; &amp; 2 <"), std::string::npos);
    EXPECT_NE(svg.find("&lt;COM3 &amp; &quot;A&quot;&gt;"), std::string::npos);
}

TEST(XmlCheck, FindsWhatBreaksADocument)
{
    std::string sWhy;
    EXPECT_TRUE(wellFormedXml("<?xml version=\"1.0\"?>\n<a x=\"1\"><b/>t &amp; &#176;</a>\n", sWhy))
        << sWhy;
    for (const char* pBad : {"", "<a>", "<a></b>", "<a x=1/>", "<a x=\"1\" x=\"2\"/>",
                             "<a>&nbsp;</a>", "<a>1 < 2</a>", "<a/><b/>", "<a>\x01</a>",
                             "<a>\xf8</a>", "text<a/>"})
        EXPECT_FALSE(wellFormedXml(pBad, sWhy)) << pBad;
}

}  // namespace
