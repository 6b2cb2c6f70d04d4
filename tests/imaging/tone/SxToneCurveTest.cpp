/*
 * Tests tone curves given as a list of points, read either one value at a time or as a whole table
 * of integer tones. Both list functions first put the caller's list in order: they sort it, drop
 * points with equal x and add missing ends at x = 0 and x = 1, so the tests look at the list after
 * the call as well as at the result. The table also clamps points into the unit range, while the
 * single-value functions refuse such points. Refused input falls back to the identity curve, and
 * the form with four separate points is held to the same rules.
 */
#include "imaging/tone/SxToneCurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace toneCurveTest
{
    // Keeps the list order and drops everything but x and y, so a comparison also proves the
    // sorting.
    std::vector<std::pair<float, float>> xyOf(const SxPointList& list)
    {
        std::vector<std::pair<float, float>> xy;
        for (const SxPoint& p : list)
            xy.emplace_back(p.x, p.y);
        return xy;
    }

    SxToneCurveTable identityTable()
    {
        SxToneCurveTable table {};
        for (size_t k = 0; k < table.size(); ++k)
            table[k] = int32_t(k);
        return table;
    }

    const SxPointList fourPoints { { 0.0f, 0.0f }, { 0.25f, 0.4f }, { 0.75f, 0.6f }, { 1.0f, 1.0f } };
}

TEST(ToneCurve, StraightCurveGivesTheIdentityTable)
{
    // Both ends are already there, so the call must not add points.
    SxPointList points { { 0.0f, 0.0f }, { 1.0f, 1.0f } };
    EXPECT_EQ(buildToneCurveTable(points), toneCurveTest::identityTable());
    EXPECT_EQ(points.size(), 2u);
}

TEST(ToneCurve, OnePointGainsBothEndsAndMapsEveryToneToItsValue)
{
    SxPointList points { { 0.5f, 0.2f } };
    // The first call completes the list: the new ends at 0 and 1 take the y of the nearest point,
    // 0.2. The calls after it must find nothing left to add, hence the size check after the loop.
    EXPECT_NEAR(evaluateToneCurve(0.3f, points), 0.2f, 1e-6f);
    using XY = std::vector<std::pair<float, float>>;
    EXPECT_EQ(toneCurveTest::xyOf(points), (XY { { 0.0f, 0.2f }, { 0.5f, 0.2f }, { 1.0f, 0.2f } }));
    for (int k = 0; k <= 255; ++k)
        EXPECT_NEAR(evaluateToneCurve(float(k) / 255.0f, points), 0.2f, 1e-6f) << k;
    EXPECT_EQ(points.size(), 3u);

    // 0.2 x 255 lies on 51, so float rounding of 0.2 may truncate to 50.
    SxPointList tablePoints { { 0.5f, 0.2f } };
    for (int32_t entry : buildToneCurveTable(tablePoints))
    {
        EXPECT_GE(entry, 50);
        EXPECT_LE(entry, 51);
    }
}

TEST(ToneCurve, TableClampsPointsIntoTheUnitRangeFirst)
{
    SxPointList points { { -0.2f, 0.3f }, { 0.5f, 0.5f }, { 1.4f, 0.8f } };
    const SxToneCurveTable table = buildToneCurveTable(points);
    using XY = std::vector<std::pair<float, float>>;
    EXPECT_EQ(toneCurveTest::xyOf(points), (XY { { 0.0f, 0.3f }, { 0.5f, 0.5f }, { 1.0f, 0.8f } }));
    // Table entries are truncated, not rounded: 0.3 x 255 = 76.5 gives 76.
    EXPECT_EQ(table.front(), int32_t(0.3f * 255.0f));
    EXPECT_EQ(table[255], int32_t(0.8f * 255.0f));
}

TEST(ToneCurve, OvershootingCurveIsHeldToTheUnitRange)
{
    SxPointList points { { 0.0f, 0.0f }, { 0.1f, 1.0f }, { 0.2f, 0.0f }, { 1.0f, 1.0f } };
    bool sawTop = false;
    bool sawBottom = false;
    for (int k = 0; k <= 255; ++k)
    {
        const float value = evaluateToneCurve(float(k) / 255.0f, points);
        EXPECT_GE(value, 0.0f) << k;
        EXPECT_LE(value, 1.0f) << k;
        sawTop = sawTop || value == 1.0f;
        // The curve starts at 0 anyway, so tone 0 does not count as having reached the bottom.
        sawBottom = sawBottom || (k > 0 && value == 0.0f);
    }
    EXPECT_TRUE(sawTop);
    EXPECT_TRUE(sawBottom);
    for (int32_t entry : buildToneCurveTable(points))
    {
        EXPECT_GE(entry, 0);
        EXPECT_LE(entry, 255);
    }
}

TEST(ToneCurve, TopOfTheRangeReadsTheLastPointInBothForms)
{
    // A copy, since evaluateToneCurve may change the list it is given; the shared constant also
    // serves the four-point form below.
    SxPointList points = toneCurveTest::fourPoints;
    const SxPointList& p = toneCurveTest::fourPoints;
    EXPECT_EQ(evaluateToneCurve4(1.0f, p[0], p[1], p[2], p[3]), 1.0f);
    EXPECT_FLOAT_EQ(evaluateToneCurve(1.0f, points), 1.0f);
    EXPECT_EQ(points.size(), 4u);
    EXPECT_EQ(evaluateToneCurve4(0.0f, p[0], p[1], p[2], p[3]), 0.0f);
    EXPECT_FLOAT_EQ(evaluateToneCurve4(0.25f, p[0], p[1], p[2], p[3]), 0.4f);
    EXPECT_FLOAT_EQ(evaluateToneCurve4(0.75f, p[0], p[1], p[2], p[3]), 0.6f);
}

// Between grid values the curve is read at the next grid value up from the
// span's start: x = 0.001 reads the identity curve at 1/255.
TEST(ToneCurve, InputsBetweenGridValuesReadTheNextGridValue)
{
    SxPointList points { { 0.0f, 0.0f }, { 1.0f, 1.0f } };
    EXPECT_FLOAT_EQ(evaluateToneCurve(0.001f, points), 0.003921569f);
    EXPECT_FLOAT_EQ(evaluateToneCurve4(0.001f, { 0.0f, 0.0f }, { 0.25f, 0.25f }, { 0.5f, 0.5f }, { 1.0f, 1.0f }),
                    0.003921569f);
    // 0 is itself a grid value and is not moved up to 1/255.
    EXPECT_FLOAT_EQ(evaluateToneCurve(0.0f, points), 0.0f);
}

TEST(ToneCurve, PointsAreSortedAndTheLaterOfEqualXIsKept)
{
    using XY = std::vector<std::pair<float, float>>;
    SxPointList points { { 0.7f, 0.9f }, { 0.3f, 0.1f }, { 0.3f, 0.4f }, { 0.0f, 0.0f } };
    const float value = evaluateToneCurve(0.3f, points);
    // (0.3, 0.1) gives way to the later (0.3, 0.4), and the missing end at x = 1 takes 0.9 from
    // the last point.
    EXPECT_EQ(toneCurveTest::xyOf(points), (XY { { 0.0f, 0.0f }, { 0.3f, 0.4f }, { 0.7f, 0.9f }, { 1.0f, 0.9f } }));
    // Read one grid step past the knot (0.3, 0.4).
    EXPECT_NEAR(value, 0.4f, 5e-3f);

    // Clamping makes -0.1 and 0 equal: the later (0, 0.6) stays.
    SxPointList clamped { { -0.1f, 0.2f }, { 0.0f, 0.6f }, { 1.0f, 1.0f }, { 1.3f, 0.5f } };
    const SxToneCurveTable table = buildToneCurveTable(clamped);
    // At the other end 1.3 is clamped to 1 and comes after (1, 1), so the curve ends at 0.5.
    EXPECT_EQ(toneCurveTest::xyOf(clamped), (XY { { 0.0f, 0.6f }, { 1.0f, 0.5f } }));
    EXPECT_EQ(table.front(), int32_t(0.6f * 255.0f));
    EXPECT_EQ(table.back(), int32_t(0.5f * 255.0f));

    // Everything on one x leaves one point: the flat curve of its y.
    SxPointList stacked { { 0.4f, 0.1f }, { 0.4f, 0.9f }, { 0.4f, 0.5f } };
    // The last y, 0.5, wins: 0.5 x 255 = 127.5, truncated to 127.
    for (int32_t entry : buildToneCurveTable(stacked))
        EXPECT_EQ(entry, 127);

    // The four-point form sorts too: (0.5, 0.7) comes first in the arguments but loses to the
    // later (0.5, 0.2).
    const float fourValue = evaluateToneCurve4(0.5f, { 0.5f, 0.7f }, { 0.0f, 0.0f }, { 0.5f, 0.2f }, { 1.0f, 1.0f });
    EXPECT_NEAR(fourValue, 0.2f, 1e-6f);
}

TEST(ToneCurve, BadPointsAreRefusedWithTheIdentity)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The fourth list holds finite numbers only, but its two middle y values differ by 6e38, more
    // than the largest float of about 3.4e38. Looking for NaN and infinity in the points alone
    // would not catch it.
    const std::vector<SxPointList> badLists {
        { { 0.0f, 0.0f }, { nan, 0.5f }, { 1.0f, 1.0f } },
        { { 0.0f, 0.0f }, { 0.5f, nan }, { 1.0f, 1.0f } },
        { { 0.0f, 0.0f }, { 0.5f, inf } },
        { { 0.0f, 0.0f }, { 0.5f, 3.0e38f }, { 0.5001f, -3.0e38f }, { 1.0f, 1.0f } },
        {},
    };
    for (size_t i = 0; i < badLists.size(); ++i)
    {
        SxPointList table = badLists[i];
        EXPECT_EQ(buildToneCurveTable(table), toneCurveTest::identityTable()) << "case " << i;
        // A second copy, so that the table call cannot have changed what the evaluation gets.
        SxPointList evaluated = badLists[i];
        for (float x : { -0.5f, 0.0f, 0.3f, 1.0f, 2.0f })
        {
            const float value = evaluateToneCurve(x, evaluated);
            // A refused curve returns x itself, held to the unit range: -0.5 gives 0 and 2 gives
            // 1.
            EXPECT_FLOAT_EQ(value, std::clamp(x, 0.0f, 1.0f)) << "case " << i << " x " << x;
        }
    }

    // Outside [0, 1] only the table takes points, by clamping them.
    SxPointList wide { { -1.0e30f, 0.0f }, { 0.5f, 0.5f }, { 1.0f, 1.0f } };
    // A refusal must leave the caller's list as it was, neither clamped nor sorted nor completed.
    const SxPointList before = wide;
    EXPECT_FLOAT_EQ(evaluateToneCurve(0.2f, wide), 0.2f);
    EXPECT_EQ(toneCurveTest::xyOf(wide), toneCurveTest::xyOf(before));
    EXPECT_FLOAT_EQ(evaluateToneCurve4(0.7f, { 0.0f, 0.0f }, { nan, 0.1f }, { 0.5f, 0.5f }, { 1.0f, 1.0f }), 0.7f);
    // An x of 1.5 is enough for a refusal here, although the table would clamp it to 1.
    EXPECT_FLOAT_EQ(evaluateToneCurve4(0.7f, { 0.0f, 0.0f }, { 0.2f, 0.1f }, { 0.5f, 0.5f }, { 1.5f, 1.0f }), 0.7f);
}
