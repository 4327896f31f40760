// Thinning keeps what a pixel column shows: the first, smallest, largest
// and last value, gaps wider than a column, overloads.

#include "thinning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const double INF = std::numeric_limits<double>::infinity();
// NaN is not equal to itself, so the tests look for gaps with isnan.
const double GAP = std::numeric_limits<double>::quiet_NaN();

// Gives x values that are also the index of their reading: upTo(3) is 0, 1, 2.
std::vector<double> upTo(size_t n)
{
    std::vector<double> xs(n);
    for (size_t i = 0; i < n; ++i)
        xs[i] = static_cast<double>(i);
    return xs;
}

// Exact comparison works because thinning is expected to pass on x values unchanged.
bool kept(const std::vector<PlotPoint>& points, double x)
{
    return std::any_of(points.begin(), points.end(), [&](const PlotPoint& p) { return p.x == x; });
}

size_t gapsIn(const std::vector<PlotPoint>& points)
{
    return static_cast<size_t>(std::count_if(points.begin(), points.end(),
                                             [](const PlotPoint& p) { return std::isnan(p.y); }));
}

// Nine points against 900 columns: nothing needs merging, so the gap and both overloads must come
// back too.
TEST(Thinning, FewPointsStayAsTheyAre)
{
    const std::vector<double> ys = {1, 3, 2, GAP, 4, INF, 5, -INF, 6};
    const std::vector<PlotPoint> points = thinPoints(upTo(ys.size()), ys, 0, 8, 900);
    ASSERT_EQ(points.size(), ys.size());
    for (size_t i = 0; i < ys.size(); ++i) {
        EXPECT_EQ(points[i].x, static_cast<double>(i));
        EXPECT_TRUE(points[i].y == ys[i] || (std::isnan(points[i].y) && std::isnan(ys[i])));
    }
}

TEST(Thinning, EachColumnKeepsFirstSmallestLargestLast)
{
    // 100 columns of 1000 values each, a spike up and one down per column.
    const size_t n = 100000;
    std::vector<double> ys(n);
    for (size_t i = 0; i < n; ++i)
        ys[i] = std::sin(static_cast<double>(i) / 50.0);
    // The sine stays between -1 and 1, so the spikes are the extremes of their column: column 2
    // gets 12 at 2311 and -12 at 2677.
    for (size_t c = 0; c < 100; ++c) {
        ys[c * 1000 + 311] = 10 + static_cast<double>(c);
        ys[c * 1000 + 677] = -10 - static_cast<double>(c);
    }
    const std::vector<double> xs = upTo(n);
    const std::vector<PlotPoint> points = thinPoints(xs, ys, 0, static_cast<double>(n), 100);
    // At most four points for each of the 100 columns. The loop below asks for all four, in column
    // 2 those at 2000, 2311, 2677 and 2999.
    EXPECT_LE(points.size(), 400u);
    for (size_t c = 0; c < 100; ++c) {
        EXPECT_TRUE(kept(points, static_cast<double>(c * 1000))) << c;
        EXPECT_TRUE(kept(points, static_cast<double>(c * 1000 + 311))) << c;
        EXPECT_TRUE(kept(points, static_cast<double>(c * 1000 + 677))) << c;
        EXPECT_TRUE(kept(points, static_cast<double>(c * 1000 + 999))) << c;
    }
    EXPECT_TRUE(std::is_sorted(points.begin(), points.end(),
                               [](const PlotPoint& a, const PlotPoint& b) { return a.x < b.x; }));
}

TEST(Thinning, GapsWiderThanAColumnStay)
{
    // Columns of 10: a silent stretch over columns 3 to 5, and one missing
    // reading inside column 8, which no pixel could show.
    std::vector<double> ys(100, 1.0);
    for (size_t i = 30; i < 60; ++i)
        ys[i] = GAP;
    ys[85] = GAP;
    const std::vector<PlotPoint> points = thinPoints(upTo(100), ys, 0, 100, 10);
    // The 30 missing readings from 30 to 59 shrink to one gap point, and the one at 85 leaves
    // none.
    EXPECT_EQ(gapsIn(points), 1u);
    const auto gap = std::find_if(points.begin(), points.end(),
                                  [](const PlotPoint& p) { return std::isnan(p.y); });
    // Ends the test here if there is no gap, before the iterator's neighbours are read.
    ASSERT_NE(gap, points.end());
    EXPECT_EQ((gap - 1)->x, 29);
    EXPECT_EQ((gap + 1)->x, 60);
}

// The 20 positive overloads fill columns 2 and 3 and leave one point in each, at 20 and 30. The
// two negative ones share column 5 and leave the first, at 55.
TEST(Thinning, OverloadsKeptOncePerColumnAndSign)
{
    std::vector<double> ys(100, 1.0);
    for (size_t i = 20; i < 40; ++i)
        ys[i] = INF;
    ys[55] = -INF;
    ys[56] = -INF;
    const std::vector<PlotPoint> points = thinPoints(upTo(100), ys, 0, 100, 10);
    std::vector<double> overloads;
    for (const PlotPoint& p : points) {
        // The overload's sign goes into x, so one comparison checks both place and direction.
        if (std::isinf(p.y))
            overloads.push_back(p.y > 0 ? p.x : -p.x);
    }
    EXPECT_EQ(overloads, (std::vector<double>{20, 30, -55}));
}

TEST(Thinning, ChoppyLogStaysSmall)
{
    // A meter silent on every other line, overloaded on every seventh.
    const size_t n = 100000;
    std::vector<double> ys(n);
    // The gap is tested first, so odd multiples of seven are gaps: 7 gives GAP, 14 gives INF, 16
    // gives 3.
    for (size_t i = 0; i < n; ++i)
        ys[i] = i % 2 ? GAP : i % 7 == 0 ? INF : static_cast<double>(i % 13);
    const std::vector<PlotPoint> points = thinPoints(upTo(n), ys, 0, static_cast<double>(n), 800);
    // The limit is 17 points a column, 13600 in all, where 100000 readings went in.
    EXPECT_LE(points.size(), 800u * 17);
}

}  // namespace
