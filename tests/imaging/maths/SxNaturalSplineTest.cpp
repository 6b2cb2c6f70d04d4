/*
 * Checks naturalSplineSecondDerivatives, which turns a point list into one second derivative per
 * point, with zero at both ends. The results are held against values that can be worked out by
 * hand, then against the defining property that neighbouring cubic pieces share their slope at
 * inner knots. Points that cannot be solved have to give an empty vector.
 */
#include "imaging/maths/SxNaturalSpline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace naturalSplineTest
{
    struct SplineCase
    {
        const char* name;
        SxPointList points;
        std::vector<float> expected;
    };

    void expectNear(const std::vector<float>& actual, const std::vector<float>& expected, const char* name)
    {
        // A failed ASSERT leaves only this helper, not the calling test; it keeps the loop from
        // indexing past a shorter result.
        ASSERT_EQ(actual.size(), expected.size()) << name;
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(actual[i], expected[i], 1e-4f) << name << " entry " << i;
    }
}

TEST(NaturalSpline, SecondDerivativesOfKnownPointSets)
{
    using naturalSplineTest::SplineCase;
    // The peak can be worked by hand: the slopes are 2 and -2 and both gaps 0.5, so (0.5 + 0.5) /
    // 3 * s = -2 - 2 gives s = -12. Fewer than two points give an empty result, while two points
    // give two zeros.
    const std::vector<SplineCase> cases {
        { "no point", {}, {} },
        { "one point", { { 0.3f, 0.7f } }, {} },
        { "two points", { { 0.0f, 0.2f }, { 1.0f, 0.9f } }, { 0.0f, 0.0f } },
        { "peak", { { 0.0f, 0.0f }, { 0.5f, 1.0f }, { 1.0f, 0.0f } }, { 0.0f, -12.0f, 0.0f } },
        { "valley", { { 0.0f, 1.0f }, { 0.5f, 0.0f }, { 1.0f, 1.0f } }, { 0.0f, 12.0f, 0.0f } },
        { "line, uneven spacing",
          { { 0.0f, 0.1f }, { 0.1f, 0.3f }, { 0.45f, 1.0f }, { 0.5f, 1.1f }, { 1.0f, 2.1f } },
          { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
    };
    for (const SplineCase& c : cases)
        naturalSplineTest::expectNear(naturalSplineSecondDerivatives(c.points), c.expected, c.name);
}

// Each inner point lies on the cubic pieces its neighbours' second
// derivatives give: the spline's slopes agree from both sides at every knot.
TEST(NaturalSpline, SlopesMatchAtInnerKnots)
{
    // The gaps all differ (0.2, 0.15, 0.35, 0.3), so mixing up the left and right widths would not
    // cancel out.
    const SxPointList points { { 0.0f, 0.0f }, { 0.2f, 0.6f }, { 0.35f, 0.3f }, { 0.7f, 0.9f }, { 1.0f, 0.1f } };
    const std::vector<float> s = naturalSplineSecondDerivatives(points);
    ASSERT_EQ(s.size(), points.size());
    EXPECT_FLOAT_EQ(s.front(), 0.0f);
    EXPECT_FLOAT_EQ(s.back(), 0.0f);
    for (size_t i = 1; i + 1 < points.size(); ++i)
    {
        const float dl = points[i].x - points[i - 1].x;
        const float dr = points[i + 1].x - points[i].x;
        // The slope of the left cubic at its right end, then that of the right cubic at its left
        // end: the chord's slope corrected by the second derivatives. For the peak above both are
        // 0: 2 + 0.5 * (0 - 24) / 6 and -2 - 0.5 * (-24 + 0) / 6.
        const float slopeFromLeft = (points[i].y - points[i - 1].y) / dl + dl * (s[i - 1] + 2.0f * s[i]) / 6.0f;
        const float slopeFromRight = (points[i + 1].y - points[i].y) / dr - dr * (2.0f * s[i] + s[i + 1]) / 6.0f;
        EXPECT_NEAR(slopeFromLeft, slopeFromRight, 1e-3f) << "knot " << i;
    }
}

TEST(NaturalSpline, PointsThatCannotBeSolvedGiveNoValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // In order: a repeated x, an x that steps back, NaN as x, NaN as y, and an infinite x. The
    // empty result is the same one that fewer than two points give, so a caller cannot tell the
    // two apart by it.
    const std::vector<SxPointList> refused {
        { { 0.0f, 0.0f }, { 0.5f, 0.4f }, { 0.5f, 0.6f }, { 1.0f, 1.0f } },
        { { 0.0f, 0.0f }, { 0.6f, 0.4f }, { 0.3f, 0.6f }, { 1.0f, 1.0f } },
        { { 0.0f, 0.0f }, { nan, 0.4f }, { 1.0f, 1.0f } },
        { { 0.0f, 0.0f }, { 0.5f, nan }, { 1.0f, 1.0f } },
        { { 0.0f, 0.0f }, { 0.5f, 0.5f }, { inf, 1.0f } },
    };
    for (size_t i = 0; i < refused.size(); ++i)
        EXPECT_TRUE(naturalSplineSecondDerivatives(refused[i]).empty()) << "case " << i;
}
