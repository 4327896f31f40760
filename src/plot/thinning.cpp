/*
 * Thins a series to what shows on the pixels, in one pass over the readings. Gaps and overloads
 * are handled one at a time; a value starts an inner loop that gathers the further values on its
 * column, of which at most four points are kept.
 */
#include "thinning.h"

#include <algorithm>
#include <cmath>

std::vector<PlotPoint> thinPoints(const std::vector<double>& xs, const std::vector<double>& ys,
                                  double x0, double x1, int nColumns)
{
    const double dScale = x1 > x0 ? nColumns / (x1 - x0) : 0.0;
    auto column = [&](double x) {
        const double d = std::floor((x - x0) * dScale);
        // x1 itself would give nColumns and is put in the last column.
        return d < 0 ? 0L : d >= nColumns ? static_cast<long>(nColumns) - 1 : static_cast<long>(d);
    };
    // The column of the last overload kept, for each sign.
    long markedColumn[2] = {-1, -1};
    auto marked = [&](double y, long iColumn) { return markedColumn[y > 0] == iColumn; };

    std::vector<PlotPoint> points;
    const size_t n = std::min(xs.size(), ys.size());
    size_t i = 0;
    while (i < n) {
        const double y = ys[i];
        const long iColumn = column(xs[i]);
        if (std::isnan(y)) {
            // A gap before the first point is dropped, as there is no line yet to break.
            if (!points.empty() && !std::isnan(points.back().y))
                points.push_back({xs[i], y});
            ++i;
            continue;
        }
        if (std::isinf(y)) {
            if (!marked(y, iColumn)) {
                points.push_back({xs[i], y});
                markedColumn[y > 0] = iColumn;
            }
            ++i;
            continue;
        }

        // The values on this column, across what would not show on it: a
        // gap within it, an overload already marked on it.
        size_t iMin = i;
        size_t iMax = i;
        size_t iLast = i;
        size_t iEnd = i + 1;
        for (;;) {
            size_t k = iEnd;
            while (k < n && column(xs[k]) == iColumn
                   && (std::isnan(ys[k]) || (std::isinf(ys[k]) && marked(ys[k], iColumn))))
                ++k;
            // iEnd still stands right behind the last value taken, so the outer loop meets the
            // gaps and overloads that k passed over again and decides about them.
            if (k >= n || !std::isfinite(ys[k]) || column(xs[k]) != iColumn)
                break;
            if (ys[k] < ys[iMin])
                iMin = k;
            if (ys[k] > ys[iMax])
                iMax = k;
            iLast = k;
            iEnd = k + 1;
        }
        // The indices ascend, so the points stay in order: 3, 1, 7, 9, 4 on one column keeps 3, 1,
        // 9, 4.
        const size_t keep[] = {i, std::min(iMin, iMax), std::max(iMin, iMax), iLast};
        // k == 0 is tested first because points may still be empty, and back() needs an element.
        for (size_t k = 0; k < 4; ++k) {
            const PlotPoint point = {xs[keep[k]], ys[keep[k]]};
            // Readings of one second are often the same.
            if (k == 0 || (point.x != points.back().x || point.y != points.back().y))
                points.push_back(point);
        }
        i = iEnd;
    }
    return points;
}
