/*
 * Draws a PlotLog as SVG text from top to bottom: title, legend, one panel per unit, time axis.
 * writeSvg groups the series into Panels and lays them out; writePanel draws a panel's frame and
 * grid and calls writeSeries for its lines. The legend goes to a buffer first, as its height
 * decides where the panels begin. A series' index in PlotLog::series fixes its colour and dashes,
 * so legend and panels agree.
 */
#include "svgchart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "thinning.h"
#include "ticks.h"

namespace {

constexpr int WIDTH = 960;
constexpr int LEFT = 100;  // room for labels such as "-1.250 kOhm"
constexpr int RIGHT = 40;  // half a time label beyond the last tick
constexpr int PLOT_WIDTH = WIDTH - LEFT - RIGHT;
constexpr int LEGEND_Y = 74;  // below title and subtitle
constexpr int SUBTITLE_HEIGHT = 20;
constexpr int LEGEND_LINE = 18;
constexpr int PANEL_HEIGHT = 200;
constexpr int PANEL_GAP = 28;
constexpr int BOTTOM = 56;  // tick labels and title of the time axis
constexpr int FONT_SIZE = 12;

constexpr int MAX_VALUE_TICKS = 7;
constexpr int MAX_TIME_TICKS = 10;
// Series with this few readings get a dot at each, so single readings show.
constexpr size_t DOTS_UP_TO = 60;

const char* const COLOURS[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd",
                               "#8c564b", "#e377c2", "#17becf", "#7f7f7f", "#bcbd22"};

constexpr size_t N_COLOURS = sizeof COLOURS / sizeof COLOURS[0];

const char* colourOf(size_t iSeries)
{
    // Counted from 0, series 10 has the first colour again but other dashes (10 / 10 % 3 = 1 in
    // dashesOf); only series 30 looks like series 0.
    return COLOURS[iSeries % N_COLOURS];
}

// Past the colours, the lines are told apart by their dashes.
const char* dashesOf(size_t iSeries)
{
    static const char* const DASHES[] = {"", " stroke-dasharray=\"8 4\"",
                                         " stroke-dasharray=\"2 3\""};
    return DASHES[iSeries / N_COLOURS % 3];
}

// Coordinates to a tenth of a pixel.
std::string num(double d)
{
    char s[32];
    std::snprintf(s, sizeof s, "%.1f", d);
    return s;
}

// Rough width of a text in the chart's font, for laying out the legend.
double textWidth(const std::string& text, int iFontSize)
{
    size_t nChars = 0;
    // Counts characters, not bytes: the follow-up bytes of UTF-8 have the form 10xxxxxx and are
    // passed over, so an umlaut counts once.
    for (unsigned char c : text)
        nChars += (c & 0xC0) != 0x80 ? 1 : 0;
    return static_cast<double>(nChars) * iFontSize * 0.6;
}

// The series that share one unit and so one y axis. series holds indices into PlotLog::series;
// writeSvg fills in yAxis and dTop after the grouping, and writePanel needs both.
struct Panel {
    std::string sUnit;
    std::vector<size_t> series;
    Axis yAxis;
    double dTop = 0;
};

// y is the baseline of the text. pAttributes goes into the tag as it is, so it must begin with a
// space and be valid markup; text is escaped here and must come in plain.
void writeText(std::ostream& os, double x, double y, const std::string& text,
               const char* pAttributes = "")
{
    os << "<text x=\"" << num(x) << "\" y=\"" << num(y) << "\"" << pAttributes << ">"
       << xmlText(text) << "</text>\n";
}

// A small triangle at a panel's edge, pointing out of it.
void writeOverloadMarker(std::ostream& os, double x, double yEdge, bool bUp, const char* pColour)
{
    // The path starts at the tip on yEdge and runs 7 pixels down for an upward marker, or up for a
    // downward one, so the body lies inside the panel.
    os << "<path d=\"M" << num(x) << " " << num(yEdge) << "l-4 " << (bUp ? "7" : "-7")
       << "h8z\" fill=\"" << pColour << "\"/>\n";
}

void writeSeries(std::ostream& os, const PlotLog& log, size_t iSeries, const Axis& xAxis,
                 const Panel& panel)
{
    const Series& series = log.series[iSeries];
    const char* pColour = colourOf(iSeries);
    const double dBottom = panel.dTop + PANEL_HEIGHT;
    // Both mappings divide by the length of an axis; timeAxis and valueAxis widen a single time or
    // a steady reading, so that it is not zero.
    auto px = [&](double x) {
        return LEFT + (x - xAxis.dLow) / (xAxis.dHigh - xAxis.dLow) * PLOT_WIDTH;
    };
    // SVG's y grows downwards, so a value is measured up from the panel's bottom: halfway up the
    // axis is 100 pixels above dBottom.
    auto py = [&](double y) {
        return dBottom - (y - panel.yAxis.dLow) / (panel.yAxis.dHigh - panel.yAxis.dLow)
                             * PANEL_HEIGHT;
    };

    const std::vector<PlotPoint> points =
        thinPoints(log.times, series.values, xAxis.dLow, xAxis.dHigh, PLOT_WIDTH);
    // A reading holds until the next line: steps, not slopes between
    // values that were never read. A gap or an overload ends the line.
    std::string sPath;
    std::vector<bool> single(points.size(), false);
    for (size_t i = 0; i < points.size(); ++i) {
        if (!std::isfinite(points[i].y))
            continue;
        const bool bJoinsBefore = i > 0 && std::isfinite(points[i - 1].y);
        const bool bJoinsAfter = i + 1 < points.size() && std::isfinite(points[i + 1].y);
        single[i] = !bJoinsBefore && !bJoinsAfter;
        // H runs level to the new reading's x and V then jumps to its value; M starts a new piece
        // at the beginning and after a gap or an overload.
        if (bJoinsBefore)
            sPath += "H" + num(px(points[i].x)) + "V" + num(py(points[i].y));
        else
            sPath += "M" + num(px(points[i].x)) + " " + num(py(points[i].y));
    }
    os << "<g class=\"series\" stroke=\"" << pColour << "\" fill=\"" << pColour << "\">\n";
    if (!sPath.empty())
        os << "<path d=\"" << sPath << "\" fill=\"none\" stroke-width=\"1.5\" stroke-linejoin=\"round\""
           << dashesOf(iSeries) << "/>\n";
    // A reading without a neighbour would draw nothing as a line.
    const bool bDots = std::count_if(series.values.begin(), series.values.end(),
                                     [](double d) { return std::isfinite(d); })
                       <= static_cast<long>(DOTS_UP_TO);
    // bDots counts the readings of the whole series, not the thinned points, so thinning a long
    // log does not bring dots to all of it.
    for (size_t i = 0; i < points.size(); ++i) {
        if (std::isfinite(points[i].y) && (bDots || single[i]))
            os << "<circle cx=\"" << num(px(points[i].x)) << "\" cy=\"" << num(py(points[i].y))
               << "\" r=\"2\" stroke=\"none\"/>\n";
    }
    os << "</g>\n";
    // Written outside the group, whose stroke the triangles would otherwise inherit and grow by.
    for (const PlotPoint& p : points) {
        if (std::isinf(p.y))
            writeOverloadMarker(os, px(p.x), p.y > 0 ? panel.dTop + 1 : dBottom - 1, p.y > 0,
                                pColour);
    }
}

void writePanel(std::ostream& os, const PlotLog& log, const Panel& panel, const Axis& xAxis)
{
    const double dTop = panel.dTop;
    const double dBottom = dTop + PANEL_HEIGHT;
    os << "<g class=\"panel\">\n";
    os << "<rect x=\"" << LEFT << "\" y=\"" << num(dTop) << "\" width=\"" << PLOT_WIDTH
       << "\" height=\"" << PANEL_HEIGHT << "\" fill=\"#fff\" stroke=\"#999\"/>\n";
    // Gathers the grid lines of both axes in one path, written before the series so that these lie
    // on top.
    std::string sGrid;
    for (const Tick& tick : xAxis.ticks) {
        const double x = LEFT + (tick.dAt - xAxis.dLow) / (xAxis.dHigh - xAxis.dLow) * PLOT_WIDTH;
        sGrid += "M" + num(x) + " " + num(dTop) + "V" + num(dBottom);
    }
    for (const Tick& tick : panel.yAxis.ticks) {
        const double y = dBottom - (tick.dAt - panel.yAxis.dLow)
                                       / (panel.yAxis.dHigh - panel.yAxis.dLow) * PANEL_HEIGHT;
        sGrid += "M" + std::to_string(LEFT) + " " + num(y) + "h" + std::to_string(PLOT_WIDTH);
        writeText(os, LEFT - 6, y + 4, tick.sLabel, " text-anchor=\"end\"");
    }
    if (!sGrid.empty())
        os << "<path d=\"" << sGrid << "\" stroke=\"#e3e3e3\" fill=\"none\"/>\n";
    for (size_t iSeries : panel.series)
        writeSeries(os, log, iSeries, xAxis, panel);
    os << "</g>\n";
}

// Entries side by side, on more lines when they do not fit; the y below.
double writeLegend(std::ostream& os, const PlotLog& log, bool bOverloads)
{
    double x = LEFT;
    // Without a subtitle the legend moves up into its place: y is 54 instead of 74.
    double y = LEGEND_Y - (log.sStart.empty() ? SUBTITLE_HEIGHT : 0);
    // Reserves dWidth and 18 pixels of space behind it, and returns where the entry begins. The
    // test x > LEFT keeps an entry wider than the whole line from leaving an empty line before it.
    auto place = [&](double dWidth) {
        if (x > LEFT && x + dWidth > WIDTH - RIGHT) {
            x = LEFT;
            y += LEGEND_LINE;
        }
        const double dAt = x;
        x += dWidth + 18;
        return dAt;
    };
    os << "<g class=\"legend\">\n";
    for (size_t i = 0; i < log.series.size(); ++i) {
        const std::string& sName = log.series[i].sName;
        const double dAt = place(26 + textWidth(sName, FONT_SIZE));
        os << "<path d=\"M" << num(dAt) << " " << num(y - 4) << "h20\" stroke=\"" << colourOf(i)
           << "\" stroke-width=\"3\"" << dashesOf(i) << "/>\n";
        writeText(os, dAt + 26, y, sName);
    }
    if (bOverloads) {
        // The literal is split because \x takes every hex digit that follows: the b and e of the
        // word would be read as part of the escape.
        const std::string sText = "\xc3\x9c" "berlast";
        const double dAt = place(26 + textWidth(sText, FONT_SIZE));
        writeOverloadMarker(os, dAt + 5, y - 11, true, "#555");
        writeOverloadMarker(os, dAt + 15, y + 2, false, "#555");
        writeText(os, dAt + 26, y, sText);
    }
    os << "</g>\n";
    return y + LEGEND_LINE;
}

}  // namespace

std::string xmlText(const std::string& text)
{
    std::string s;
    s.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': s += "&amp;"; break;
        case '<': s += "&lt;"; break;
        case '>': s += "&gt;"; break;
        case '"': s += "&quot;"; break;
        default:
            // The cast matters where char is signed: the bytes of UTF-8 letters would be negative,
            // fall below 0x20 and turn into spaces. Line breaks do become spaces.
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t')
                s += c;
            else
                s += ' ';
        }
    }
    return s;
}

void writeSvg(std::ostream& os, const PlotLog& log, const std::string& sTitle)
{
    // One panel per unit, in the order the series come.
    std::vector<Panel> panels;
    bool bOverloads = false;
    for (size_t i = 0; i < log.series.size(); ++i) {
        const Series& series = log.series[i];
        auto it = std::find_if(panels.begin(), panels.end(),
                               [&](const Panel& p) { return p.sUnit == series.sUnit; });
        if (it == panels.end()) {
            panels.push_back({series.sUnit, {}, {}, 0});
            // push_back may have moved the panels in memory, so the iterator is set anew before it
            // is used.
            it = panels.end() - 1;
        }
        it->series.push_back(i);
        bOverloads = bOverloads || std::any_of(series.values.begin(), series.values.end(),
                                               [](double d) { return std::isinf(d); });
    }

    const auto range = std::minmax_element(log.times.begin(), log.times.end());
    const double dFirst = log.times.empty() ? 0 : *range.first;
    const double dLast = log.times.empty() ? 0 : *range.second;
    const Axis xAxis = timeAxis(dFirst, dLast, log.timeKind, MAX_TIME_TICKS);

    std::ostringstream legend;
    double dTop = writeLegend(legend, log, bOverloads);
    for (Panel& panel : panels) {
        // With no finite reading in the panel these stay infinite, and valueAxis answers with an
        // axis from 0 to 1.
        double dMin = INFINITY;
        double dMax = -INFINITY;
        for (size_t i : panel.series) {
            for (double d : log.series[i].values) {
                if (std::isfinite(d)) {
                    dMin = std::min(dMin, d);
                    dMax = std::max(dMax, d);
                }
            }
        }
        panel.yAxis = valueAxis(dMin, dMax, panel.sUnit, log.cDecimal, MAX_VALUE_TICKS);
        panel.dTop = dTop;
        dTop += PANEL_HEIGHT + PANEL_GAP;
    }
    // Takes back the gap added after the last panel. With a subtitle, one legend line and two
    // panels, the panels start at 92 and 320, the axis lies at 520 and the image is 576 high.
    const double dAxisY = dTop - PANEL_GAP;
    const int iHeight = static_cast<int>(dAxisY) + BOTTOM;

    os << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
       << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << WIDTH << "\" height=\""
       << iHeight << "\" viewBox=\"0 0 " << WIDTH << " " << iHeight
       << "\" font-family=\"DejaVu Sans, Arial, Helvetica, sans-serif\" font-size=\""
       << FONT_SIZE << "\">\n"
       << "<title>" << xmlText(sTitle) << "</title>\n"
       << "<rect width=\"" << WIDTH << "\" height=\"" << iHeight << "\" fill=\"#fff\"/>\n";
    writeText(os, LEFT, 30, sTitle, " font-size=\"18\" font-weight=\"bold\"");
    if (!log.sStart.empty())
        writeText(os, LEFT, 50, log.sStart, " fill=\"#555\"");
    os << legend.str();
    for (const Panel& panel : panels)
        writePanel(os, log, panel, xAxis);

    os << "<g class=\"time-axis\" text-anchor=\"middle\">\n";
    for (const Tick& tick : xAxis.ticks) {
        // The same mapping as for the grid lines in writePanel and px in writeSeries; a change to
        // one must be made in all three, or labels and lines drift apart.
        const double x = LEFT + (tick.dAt - xAxis.dLow) / (xAxis.dHigh - xAxis.dLow) * PLOT_WIDTH;
        writeText(os, x, dAxisY + 18, tick.sLabel);
    }
    writeText(os, LEFT + PLOT_WIDTH / 2.0, dAxisY + 42, xAxis.sTitle);
    os << "</g>\n</svg>\n";
}
