#include "core/SxGeometry.h"

#include <gtest/gtest.h>

namespace
{
    void expectRect(const SxRect& r, float l, float t, float rt, float b)
    {
        EXPECT_FLOAT_EQ(r.left, l);
        EXPECT_FLOAT_EQ(r.top, t);
        EXPECT_FLOAT_EQ(r.right, rt);
        EXPECT_FLOAT_EQ(r.bottom, b);
    }
}

TEST(SxRect, NullRectangles)
{
    EXPECT_TRUE(SxRect(0, 0, 0, 0).isNull());
    EXPECT_TRUE(SxRect(50000, 50000, -50000, -50000).isNull());
    EXPECT_FALSE(SxRect(0, 0, 0, 1).isNull());
}

TEST(SxRect, IntersectReplacesNullAndCollapsesOutsideRects)
{
    SxRect none;
    EXPECT_TRUE(none.intersect({ 0, 0, 99, 49 }));
    expectRect(none, 0, 0, 99, 49);

    SxRect outside(120, 10, 130, 20);
    EXPECT_FALSE(outside.intersect({ 0, 0, 99, 49 }));
    expectRect(outside, 99, 10, 99, 20);
}

TEST(SxRect, ExtendToPoint)
{
    SxRect grown = SxRect::emptyStart;
    grown.extendToPoint({ 3, 4 });
    expectRect(grown, 3, 4, 3, 4);

    SxRect fromZero;
    fromZero.extendToPoint({ 3, 4 });
    expectRect(fromZero, 0, 0, 3, 4);
}

TEST(SxRect, ClipToImageSkipsRectsThatDoNotOverlap)
{
    SxRect outside(120, 10, 130, 20);
    EXPECT_TRUE(clipRectToImage(outside, 100, 50).isEmpty());
    expectRect(outside, 99, 10, 99, 20);

    SxRect inverted(10, 10, 5, 20);
    EXPECT_TRUE(clipRectToImage(inverted, 100, 50).isEmpty());

    SxRect none;
    const auto whole = clipRectToImage(none, 100, 50);
    EXPECT_EQ(whole.width(), 100);
    EXPECT_EQ(whole.height(), 50);
}

TEST(SxRect, AspectFitAndFill)
{
    SxRect photo(0, 0, 3999, 2999);
    aspectFitRect(photo, { 0, 0, 1499, 1499 });
    expectRect(photo, 0, 187, 1499, 1311);

    SxRect flat(0, 0, 99, 0);
    aspectFitRect(flat, { 0, 0, 1499, 1499 });
    expectRect(flat, 0, 0, 99, 0);

    SxRect wide(0, 0, 99, 49);
    aspectFillRect(wide, { 0, 0, 99, 99 });
    expectRect(wide, -50, 0, 149, 99);
}

TEST(SxPoint, MapPointBetweenSizesInEveryMode)
{
    struct Case { int mode; float x, y; };
    const Case cases[] = { { 1, 100, 50 }, { 2, 100, 100 }, { 3, 50, 50 }, { 4, 100, 50 }, { 0, 50, 50 }, { 5, 50, 50 } };
    for (const auto& c : cases)
    {
        SxPoint p(50, 50);
        mapPointBetweenSizes(p, { 200, 100 }, { 100, 100 }, c.mode);
        EXPECT_FLOAT_EQ(p.x, c.x) << "mode " << c.mode;
        EXPECT_FLOAT_EQ(p.y, c.y) << "mode " << c.mode;
    }
}
