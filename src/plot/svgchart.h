#ifndef TALLYVOLT_SVGCHART_H
#define TALLYVOLT_SVGCHART_H

#include <ostream>
#include <string>

#include "plotlog.h"

// The log as one self-contained SVG image: the title (UTF-8) and the
// header's start as subtitle, a legend of the series, one panel per unit
// (all panels over the same time axis), overloads as markers at a panel's
// edge, gaps left open. Each series keeps at most a few points per pixel
// column, so a long log still gives a file a browser opens at once.
void writeSvg(std::ostream& os, const PlotLog& log, const std::string& sTitle);

// Text for an SVG document: markup characters as references, and without
// the control characters that XML does not allow.
std::string xmlText(const std::string& text);

#endif
