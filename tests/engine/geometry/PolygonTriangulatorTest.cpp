/*
 * Triangulates loops with known areas and checks that the triangles cover them once, with the
 * right winding and count. Fill flattens the loops into the point and start arrays the
 * triangulator takes, then sums up the triangles it returns. Area gives the expected value
 * independently from the loops alone, counting holes as negative because they wind against their
 * outline. Fixed shapes, seeded random shapes and degenerate loops go through the same path.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/geometry/PolygonTriangulator.h"

namespace engine {
namespace {

constexpr double kPi = 3.14159265358979323846;

using Loop = std::vector<glm::dvec2>;

// Shoelace sum: j trails i by one point and starts at the last, which closes the loop. The result
// is positive for counter-clockwise loops and negative for clockwise ones. An empty loop gives 0,
// since the body does not run.
double Area(const Loop& loop) {
    double a = 0.0;
    for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++)
        a += loop[j].x * loop[i].y - loop[i].x * loop[j].y;
    return a * 0.5;
}

Loop Reversed(Loop loop) {
    return Loop(loop.rbegin(), loop.rend());
}

Loop Rect(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Counter-clockwise, with the first point not repeated at the end.
Loop Circle(glm::dvec2 c, double r, int n) {
    Loop loop;
    for (int i = 0; i < n; ++i)
        loop.push_back(c + r * glm::dvec2(std::cos(2 * kPi * i / n), std::sin(2 * kPi * i / n)));
    return loop;
}

struct Result {
    std::vector<std::uint32_t> triangles;
    PolygonTriangulator::Stats stats;
    double signedArea = 0.0;    // sum of triangle signed areas
    double absoluteArea = 0.0;  // sum of |area|: larger than the polygon's if triangles overlap
    int clockwise = 0, counterClockwise = 0;
};

// The starts array has one more entry than there are loops, the last being the total point count.
// A ring of 48 and 32 points gives {0, 48, 80}. The triangle indices refer to the flattened
// points, not to a single loop.
Result Fill(const std::vector<Loop>& loops) {
    std::vector<glm::dvec2> points;
    std::vector<std::uint32_t> starts;
    for (const Loop& l : loops) {
        starts.push_back(static_cast<std::uint32_t>(points.size()));
        points.insert(points.end(), l.begin(), l.end());
    }
    starts.push_back(static_cast<std::uint32_t>(points.size()));
    Result r;
    PolygonTriangulator triangulator;
    r.stats = triangulator.Triangulate(points, starts, r.triangles);
    for (std::size_t t = 0; t < r.triangles.size(); t += 3) {
        glm::dvec2 a = points[r.triangles[t]], b = points[r.triangles[t + 1]], c = points[r.triangles[t + 2]];
        double area = 0.5 * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
        r.signedArea += area;
        r.absoluteArea += std::abs(area);
        // Triangles with almost no area, such as those on collinear points, have no reliable
        // winding and count for neither side.
        if (area > 1e-12) ++r.counterClockwise;
        if (area < -1e-12) ++r.clockwise;
    }
    return r;
}

TEST(PolygonTriangulator, FillsPolygonsWithHolesExactly) {
    // Comb: a concave outline whose ears are mostly blocked.
    Loop comb = {{0, 0}, {10, 0}, {10, 3}};
    // The bottom edge runs left to right, so the teeth are added right to left to keep the outline
    // counter-clockwise. For k = 4 the points are (9.5, 3), (9, 8), (8.5, 3).
    for (int k = 4; k >= 0; --k) {
        comb.push_back({2.0 * k + 1.5, 3});
        comb.push_back({2.0 * k + 1.0, 8});
        comb.push_back({2.0 * k + 0.5, 3});
    }
    comb.push_back({0, 3});
    // Square outline with collinear points on every side (as a cut cube gives).
    Loop square = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}};
    struct Case {
        const char* name;
        std::vector<Loop> loops;
        int holes;
    };
    const Case cases[] = {
        {"triangle", {{{0, 0}, {1, 0}, {0, 1}}}, 0},
        {"comb", {comb}, 0},
        {"collinear sides", {square}, 0},
        {"ring", {Circle({0, 0}, 2, 48), Reversed(Circle({0, 0}, 1, 32))}, 1},
        {"two holes side by side",
         {Rect(0, 0, 10, 4), Reversed(Rect(1, 1, 3, 3)), Reversed(Rect(6, 1, 9, 3))},
         2},
        {"holes sharing a column",
         {Rect(0, 0, 4, 10), Reversed(Rect(1, 1, 3, 3)), Reversed(Rect(1, 6, 3, 8))},
         2},
        {"island in a hole, two outlines",
         {Rect(0, 0, 10, 10), Reversed(Rect(2, 2, 8, 8)), Rect(4, 4, 6, 6), Rect(20, 0, 21, 1)},
         1},
        {"hole touching the outline at a vertex",
         {Rect(0, 0, 4, 4), Reversed(Loop{{0, 2}, {2, 1}, {2, 3}})},
         1},
        {"clockwise input", {Reversed(Rect(0, 0, 10, 4)), Rect(1, 1, 3, 3)}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sign of the summed areas tells which way the outlines wind. In the clockwise case
        // the sum is -40 + 4 = -36, and flipping every term makes the expected area 36.
        double expected = 0.0, dominant = 0.0;
        std::size_t points = 0;
        for (const Loop& l : c.loops) dominant += Area(l);
        for (const Loop& l : c.loops) expected += Area(l) * (dominant < 0 ? -1 : 1);
        for (const Loop& l : c.loops) points += l.size();
        Result r = Fill(c.loops);
        EXPECT_EQ(r.stats.holes, c.holes);
        EXPECT_EQ(r.stats.orphanHoles, 0);
        EXPECT_EQ(r.stats.forcedEars, 0);
        // Both sums are needed. Overlapping triangles raise the absolute area, while triangles of
        // opposite winding cancel in the signed one and make the two differ.
        EXPECT_NEAR(std::abs(r.signedArea), expected, 1e-9 * expected);
        EXPECT_NEAR(r.absoluteArea, expected, 1e-9 * expected);  // no overlap, nothing outside
        // Wound like the input's dominant orientation.
        EXPECT_EQ(dominant < 0 ? r.counterClockwise : r.clockwise, 0);
        // Ear clipping with bridges adds no points: n + 2h - 2 triangles per outline.
        int outlines = r.stats.outerLoops;
        // The island case has 16 points, 1 hole and 3 outlines: 16 + 2 - 6 = 12 triangles.
        EXPECT_EQ(r.triangles.size() / 3, points + 2 * c.holes - 2 * outlines);
    }
}

TEST(PolygonTriangulator, RandomStarsAndPerforatedDisks) {
    // The seed is fixed so that a failing round can be run again with the same radii.
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> radius(0.2, 1.0);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        // From 8 points in the first round to 211 in the last.
        const int n = 8 + round * 7;
        Loop star;
        for (int i = 0; i < n; ++i) {
            double a = 2 * kPi * i / n;
            // The angle only grows and the radius stays between 2 and 10, so the star is jagged
            // but does not cross itself.
            star.push_back(radius(rng) * glm::dvec2(std::cos(a), std::sin(a)) * 10.0);
        }
        std::vector<Loop> loops = {Circle({0, 0}, 30, 3 * n), star};
        // The star becomes a hole of the disk, with small square holes around it.
        loops[1] = Reversed(loops[1]);
        // The square centres lie 20 from the origin and the corners at most 1.42 further in or
        // out. That keeps them clear of the star, which ends at 10, and of the disk's edge near
        // 30. They are 72 degrees apart, so they do not touch each other.
        for (int k = 0; k < round % 5; ++k) {
            double a = 2 * kPi * k / 5 + 0.3;
            glm::dvec2 c = 20.0 * glm::dvec2(std::cos(a), std::sin(a));
            loops.push_back(Reversed(Rect(c.x - 1, c.y - 1, c.x + 1, c.y + 1)));
        }
        double expected = 0.0;
        for (const Loop& l : loops) expected += Area(l);
        Result r = Fill(loops);
        EXPECT_EQ(r.stats.holes, 1 + round % 5);
        EXPECT_EQ(r.stats.forcedEars, 0);
        EXPECT_NEAR(r.signedArea, expected, 1e-9 * expected);
        EXPECT_NEAR(r.absoluteArea, expected, 1e-9 * expected);
    }
}

TEST(PolygonTriangulator, DegenerateLoopsNeitherHangNorCrash) {
    // The two lobes wind opposite ways and cancel to a signed area of 0, so the sign says nothing
    // about orientation.
    const Loop bowtie = {{0, 0}, {2, 2}, {2, 0}, {0, 2}};
    struct Case {
        const char* name;
        std::vector<Loop> loops;
    };
    // The checks after the loop pick cases 1, 2 and 4 by position, so new cases belong at the end.
    // With no loops, Fill still passes a starts array holding the single entry 0.
    const Case cases[] = {
        {"two points", {{{0, 0}, {1, 1}}}},
        {"all collinear", {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}}},
        {"repeated point", {{{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}}},
        {"self-crossing", {bowtie}},
        {"hole outside every outline", {Rect(0, 0, 1, 1), Reversed(Rect(5, 5, 6, 6))}},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = Fill(c.loops);
        EXPECT_EQ(r.triangles.size() % 3, 0u);
    }
    EXPECT_EQ(Fill(cases[4].loops).stats.orphanHoles, 1);
    EXPECT_EQ(Fill(cases[1].loops).triangles.size(), 0u);
    // The repeated corner and the repeated closing point must neither add nor lose area: the
    // outline is still the unit square.
    EXPECT_NEAR(Fill(cases[2].loops).absoluteArea, 1.0, 1e-12);
}

}  // namespace
}  // namespace engine
