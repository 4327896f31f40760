#ifndef TALLYVOLT_THINNING_H
#define TALLYVOLT_THINNING_H

#include <vector>

// A point of a series: y is a value, +-infinity for an overload, or NaN
// for a gap.
struct PlotPoint {
    double x;
    double y;
};

// The points of one series that a chart nColumns pixels wide over x from
// x0 to x1 needs, in their order. Of the values that fall on one pixel
// column, the first, the smallest, the largest and the last stay, so the
// line looks the same; a run of gaps becomes one gap, and one narrower
// than the column it lies in is not drawn; an overload is kept once per
// column and sign. So a column never holds more than a few points,
// however long the log. xs must not decrease.
std::vector<PlotPoint> thinPoints(const std::vector<double>& xs, const std::vector<double>& ys,
                                  double x0, double x1, int nColumns);

#endif
