/*
 * Checks the geometry helpers for lists of points: resampling, thinning, smoothing, splines,
 * overlap tests, and drawing into masks and images. Some helpers return a new list, while others
 * change the list they are given, and filling a polygon is one of those. Expected results are
 * worked out by hand on small shapes, so the edge rules show pixel by pixel. Degenerate input such
 * as short lists, bad spacing, huge extents or non-finite corners must give unchanged lists or
 * bounded drawing.
 */
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPointList.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    SxPointList points(std::initializer_list<std::pair<float, float>> xy)
    {
        SxPointList list;
        for (auto [x, y] : xy)
            list.emplace_back(x, y);
        return list;
    }

    // Compares positions only; weights are checked separately where they matter. A size mismatch
    // leaves this helper before an index could run past the shorter list.
    void expectPoints(const SxPointList& actual, const SxPointList& expected)
    {
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_NEAR(actual[i].x, expected[i].x, 1e-4f);
            EXPECT_NEAR(actual[i].y, expected[i].y, 1e-4f);
        }
    }

    // Lists the corners in order around the square, as the polygon functions need; the last corner
    // is not joined back to the first.
    SxPointList square(float left, float top, float side)
    {
        return points({ { left, top }, { left + side, top }, { left + side, top + side }, { left, top + side } });
    }

    // Counts pixels of any non-zero value, so it works for each fill value used below.
    int countSet(const SxImageAlphaByte& mask)
    {
        int n = 0;
        for (int i = 0; i < mask.width * mask.height; ++i)
            n += mask.pixels[i] != 0 ? 1 : 0;
        return n;
    }
}

TEST(SxPointList, ListOperations)
{
    SxPointList line = points({ { 0, 0 }, { 10, 0 } });
    // Points fall every 3 units from the start, and the end point is added even though its gap is
    // only 1.
    expectPoints(resamplePointsBySpacing(line, 3), points({ { 0, 0 }, { 3, 0 }, { 6, 0 }, { 9, 0 }, { 10, 0 } }));

    SxPointList dense = points({ { 0, 0 }, { 1, 0 }, { 5, 0 }, { 6, 0 } });
    SxPointList all = dense;
    thinPointList(all, 0);
    expectPoints(all, dense);
    // The point at 1 is dropped for being closer than 3 to the one kept at 0. The point at 6 is
    // just 1 away from 5, but it stays as the end of the list.
    thinPointList(dense, 3);
    expectPoints(dense, points({ { 0, 0 }, { 5, 0 }, { 6, 0 } }));

    // Each leg yields its division points and its end but not the start of the list, so two parts
    // give 2 and 4. With one part the list comes back whole, start included.
    expectPoints(subdividePointList(points({ { 0, 0 }, { 4, 0 } }), 2), points({ { 2, 0 }, { 4, 0 } }));
    expectPoints(subdividePointList(points({ { 0, 0 }, { 4, 0 } }), 1), points({ { 0, 0 }, { 4, 0 } }));

    SxPointList bent = points({ { 0, 0 }, { 10, 10 }, { 20, 0 } });
    bent[0].weight = 0.5f;
    // The middle point moves to the mean of its neighbours without counting itself: (0 + 0) / 2 =
    // 0, where counting it would give about 3.33. The end points stay put.
    smoothPointList(bent, 1);
    expectPoints(bent, points({ { 0, 0 }, { 10, 0 }, { 20, 0 } }));
    EXPECT_FLOAT_EQ(bent[1].weight, 0.5f) << "values come from the point before";

    SxPointList moved = points({ { 1, 2 } });
    offsetPointList(moved, { 3, -2 });
    expectPoints(moved, points({ { 4, 0 } }));
    SxPointList copy = points({ { 9, 9 } });
    // The copy replaces what the target held, so its old point (9, 9) is gone.
    copyPointList(copy, line);
    expectPoints(copy, line);
}

TEST(SxPointList, ShortListsAndBadSpacingComeBackUnchanged)
{
    // Neither an empty list nor a single point has a leg to work on.
    const SxPointList lists[] = { {}, points({ { 3, 4 } }) };
    for (const SxPointList& original : lists)
    {
        SCOPED_TRACE(original.size());
        SxPointList list = original;
        expectPoints(resamplePointsBySpacing(list, 2), original);
        expectPoints(subdividePointList(list, 4), original);
        thinPointList(list, 5);
        smoothPointList(list, 1);
        simplifyPointList(list);
        splinePointList(list);
        offsetPointList(list, { 0, 0 });
        expectPoints(list, original);
    }

    SxPointList line = points({ { 0, 0 }, { 10, 0 }, { 10, 1 } });
    // Zero, negative and NaN spacing could never step towards the end of the line, so they return
    // the input. The second check makes sure that the source list was not touched either.
    for (float spacing : { 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        expectPoints(resamplePointsBySpacing(line, spacing), line);
        expectPoints(line, points({ { 0, 0 }, { 10, 0 }, { 10, 1 } }));
    }

    // Outputs beyond the cap are refused, not attempted.
    SxPointList far = points({ { 0, 0 }, { 1.0e9f, 0 } });
    // A spacing of 1 over this length would need a billion points.
    expectPoints(resamplePointsBySpacing(far, 1.0f), far);
    expectPoints(subdividePointList(far, 1 << 30), far);
}

TEST(SxPointList, SimplifyAndSpline)
{
    // The reversal at (10, 0) goes; so do points closer than 4.
    SxPointList path = points({ { 0, 0 }, { 10, 0 }, { 5, 0.5f }, { 6, 0.5f }, { 20, 1 } });
    simplifyPointList(path);
    EXPECT_LT(path.size(), 5u);
    EXPECT_FLOAT_EQ(path.front().x, 0.0f);

    SxPointList curve = points({ { 0, 0 }, { 10, 0 }, { 20, 10 } });
    curve[0].weight = 0.25f;
    splinePointList(curve);
    // Three points make two legs, so 2 x 20 + 1 = 41 samples. Index 20 is then the middle point
    // itself, and samples 0 to 19 carry the weight of the first point.
    ASSERT_EQ(curve.size(), 41u) << "20 samples on each of both legs, then the last point";
    EXPECT_FLOAT_EQ(curve.front().x, 0.0f);
    EXPECT_FLOAT_EQ(curve[20].x, 10.0f);
    EXPECT_FLOAT_EQ(curve.back().x, 20.0f);
    EXPECT_FLOAT_EQ(curve.back().y, 10.0f);
    EXPECT_FLOAT_EQ(curve[7].weight, 0.25f);
}

// The diagonal case needs more than bounding boxes: the boxes overlap between 6 and 10, but the
// first triangle has x + y of at most 10 and the second at least 12. The pairs far from the origin
// check that large coordinates do not blur the result.
TEST(SxPointList, ConvexPolygonsOverlap)
{
    struct Case { const char* name; SxPointList a, b; bool overlap; } cases[] = {
        { "overlapping squares", square(0, 0, 10), square(5, 5, 10), true },
        { "10 px apart", square(0, 0, 10), square(20, 0, 10), false },
        { "one inside the other", square(0, 0, 10), square(2, 2, 3), true },
        { "separated by the diagonal", points({ { 0, 0 }, { 10, 0 }, { 0, 10 } }),
          points({ { 6, 6 }, { 16, 6 }, { 6, 16 } }), false },
        { "far out, 100 px apart", square(10000, 10000, 100), square(10200, 10000, 100), false },
        { "far out, overlapping", square(10000, 10000, 100), square(10050, 10050, 100), true },
        { "empty", {}, square(0, 0, 10), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(convexPolygonsOverlap(c.a, c.b), c.overlap);
        // The answer must not depend on which polygon comes first.
        EXPECT_EQ(convexPolygonsOverlap(c.b, c.a), c.overlap);
    }
}

TEST(SxPointList, FillPolygonMask)
{
    SxImageAlphaByte mask(12, 12);
    SxPointList box = points({ { 2, 2 }, { 8, 2 }, { 8, 8 }, { 2, 8 } });
    fillPolygonMask(box, mask, 200);
    // The left and right border columns and the bottom row stay empty, while the top row is
    // filled. A box from 2 to 8 thus covers x from 3 to 7 and y from 2 to 7.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(mask.getValue(x, y), (x >= 3 && x <= 7 && y >= 2 && y <= 7) ? 200 : 0) << x << ", " << y;

    SxImageAlphaByte triangleMask(12, 12);
    SxPointList triangle = points({ { 2, 2 }, { 8, 2 }, { 2, 8 } });
    fillPolygonMask(triangle, triangleMask, 255);
    // The call changes the caller's list: three corners come back as four points.
    EXPECT_EQ(triangle.size(), 4u);
    // The slanted edge lies at x = 10 - y, and the pixels on it stay empty. Rows 2 to 6 therefore
    // hold 5, 4, 3, 2 and 1 pixels, 15 in all, and row 7 holds none.
    EXPECT_EQ(countSet(triangleMask), 15);
    for (int x = 3; x <= 7; ++x)
        EXPECT_EQ(triangleMask.getValue(x, 2), 255);
    EXPECT_EQ(triangleMask.getValue(3, 6), 255);
    EXPECT_EQ(triangleMask.getValue(4, 6), 0);
    EXPECT_EQ(triangleMask.getValue(3, 7), 0);

    // Spans are clipped to the mask; non-finite points fill nothing.
    SxImageAlphaByte clipped(12, 12);
    SxPointList huge = square(-1000, -1000, 3000);
    fillPolygonMask(huge, clipped, 9);
    EXPECT_EQ(countSet(clipped), 144);
    SxImageAlphaByte untouched(12, 12);
    SxPointList broken = points({ { 2, 2 }, { std::numeric_limits<float>::infinity(), 2 }, { 2, 8 } });
    fillPolygonMask(broken, untouched, 9);
    EXPECT_EQ(countSet(untouched), 0);
    SxPointList none;
    fillPolygonMask(none, untouched, 9);
    EXPECT_EQ(countSet(untouched), 0);
}

// A polygon moved by whole pixels fills the same pixels moved by as much, also
// where its corners lie above or left of the mask: the corners fall in the
// pixel that holds them (below zero too), not the one nearer to zero.
TEST(SxPointList, FillPolygonMaskMovesWithThePolygonAcrossTheTopAndLeftEdges)
{
    struct Case
    {
        const char* what;
        SxPointList polygon;
    };
    const Case cases[] = {
        { "box on half pixels", points({ { 20.5f, 20.5f }, { 27.5f, 20.5f }, { 27.5f, 29.5f }, { 20.5f, 29.5f } }) },
        { "slanted triangle", points({ { 20.3f, 21.7f }, { 31.2f, 24.1f }, { 22.6f, 33.9f } }) },
        { "concave arrow", points({ { 20.0f, 20.0f }, { 32.0f, 26.5f }, { 20.0f, 33.0f }, { 24.5f, 26.5f } }) },
    };
    // Each move pushes part of the shape past the top or left edge, where rounding down and
    // cutting towards zero differ. A corner at 20.5 moved by -24 lies at -3.5 and belongs to pixel
    // -4, matching 20 - 24; cutting would give -3.
    const int moves[][2] = { { -24, 0 }, { 0, -25 }, { -23, -27 }, { -21, -22 } };
    for (const Case& k : cases)
    {
        // Filling may add points to its list, so the polygon in the table stays unused by the call
        // and the moved one is built from it.
        SxPointList original = k.polygon;
        SxImageAlphaByte reference(60, 60);
        fillPolygonMask(original, reference, 255);
        // Guards against two empty masks agreeing with each other.
        ASSERT_GT(countSet(reference), 20) << k.what;
        for (const auto& move : moves)
        {
            SxPointList moved;
            for (const SxPoint& p : k.polygon)
                moved.emplace_back(p.x + (float) move[0], p.y + (float) move[1]);
            SxImageAlphaByte mask(30, 30);
            fillPolygonMask(moved, mask, 255);
            int wrong = 0;
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 30; ++x)
                    wrong += mask.getValue(x, y) != reference.getValue(x - move[0], y - move[1]) ? 1 : 0;
            // Each mask pixel is looked up in the reference at its position before the move. The
            // largest index is 29 + 27 = 56, which still lies inside the 60 x 60 reference.
            EXPECT_EQ(wrong, 0) << k.what << " moved by " << move[0] << ", " << move[1];
        }
    }
}

TEST(SxPointList, PolylinesDrawEverySegment)
{
    const SxPointList twoPoints = points({ { 1, 1 }, { 8, 1 } });
    SxImageAlphaByte mask(10, 10);
    drawPointListMask(twoPoints, mask);
    for (int x = 1; x <= 8; ++x)
        EXPECT_EQ(mask.getValue(x, 1), 255) << x;
    // Both end points are drawn, so a line from 1 to 8 sets eight pixels.
    EXPECT_EQ(countSet(mask), 8);

    SxImageRgbaBytes image(10, 10);
    drawPointListLines(twoPoints, image);
    EXPECT_EQ(image.getPixel(1, 1), 0xffffffffu);
    EXPECT_EQ(image.getPixel(8, 1), 0xffffffffu);

    SxImageAlphaByte steep(10, 10);
    // The first leg is taller than it is wide and the second is level, so stepping along y and
    // along x are both used in one call.
    drawPointListMask(points({ { 2, 0 }, { 4, 9 }, { 9, 9 } }), steep);
    EXPECT_EQ(steep.getValue(2, 0), 255);
    EXPECT_EQ(steep.getValue(4, 9), 255);
    EXPECT_EQ(steep.getValue(9, 9), 255);

    SxImageAlphaByte empty(10, 10);
    drawPointListMask({}, empty);
    // These coordinates are far beyond the range of an int, so the line has to be clipped before
    // it is stepped. The count of 10 below is row 0 alone, as the empty list drew nothing.
    plotMaskLine(empty, { -1.0e30f, 0 }, { 1.0e30f, 0 }, 255);
    EXPECT_EQ(countSet(empty), 10) << "a huge line is clipped to the mask";
}

TEST(SxPointList, RandomPointOnRectBorder)
{
    // The right and bottom coordinates belong to the rectangle, hence 109 - 100 + 1 = 10 and 119 -
    // 100 + 1 = 20.
    const SxRect rect(100, 100, 109, 119);   // 10 x 20
    for (int i = 0; i < 200; ++i)
    {
        // The result is relative to the rectangle's own corner, so it runs from 0 to 10 and 0 to
        // 20. It is random, so many draws are needed to reach all sides.
        const SxPoint p = randomPointOnRectBorder(rect);
        const bool onVertical = (p.x == 0.0f || p.x == 10.0f) && p.y >= 0.0f && p.y <= 20.0f;
        const bool onHorizontal = (p.y == 0.0f || p.y == 20.0f) && p.x >= 0.0f && p.x <= 10.0f;
        ASSERT_TRUE(onVertical || onHorizontal) << p.x << ", " << p.y;
    }

    SxPoint out(0, 0, 0.5f);
    // At position 0 the curve is at the second of the four points. Only the coordinates are
    // written, so the weight already in the output survives.
    interpolatePoint(out, { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, 0.0f);
    EXPECT_FLOAT_EQ(out.x, 1.0f);
    EXPECT_FLOAT_EQ(out.weight, 0.5f);
}
