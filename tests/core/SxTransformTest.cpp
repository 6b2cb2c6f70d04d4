/*
 * Checks the geometry of SxTransform: unit coordinates, hit tests, handle drags, remapping between
 * frames, overlap and rescaling. Centre, size and angle are the inputs, and updateCorners derives
 * the corners from them; until it has run, hit tests find nothing. SxQuadTransform starts from
 * four given corners instead and must map points the same way. Most items are 100 by 100 about the
 * origin, which puts their edges at -50 and 50.
 */
#include "core/SxQuadTransform.h"
#include "core/SxTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    void expectPoint(const SxPoint& p, float x, float y, float tolerance = 1e-4f)
    {
        EXPECT_NEAR(p.x, x, tolerance);
        EXPECT_NEAR(p.y, y, tolerance);
    }

    // Takes size before angle, the reverse of the SxTransform constructor, and runs updateCorners
    // so that the item can be queried at once.
    SxTransform placed(SxPoint centre, SxPoint size, double angle = 0.0)
    {
        SxTransform t(centre, angle, size);
        t.updateCorners();
        return t;
    }

    void expectRectNear(const SxRect& r, float l, float t, float rt, float b, float tolerance = 1.0f / 1024.0f)
    {
        EXPECT_NEAR(r.left, l, tolerance);
        EXPECT_NEAR(r.top, t, tolerance);
        EXPECT_NEAR(r.right, rt, tolerance);
        EXPECT_NEAR(r.bottom, b, tolerance);
    }
}

TEST(SxTransform, DefaultMapping)
{
    SxTransform t;
    t.updateCorners();
    // The order is top left, bottom left, top right, bottom right. Handles 0 and 3 in the drag
    // tests are the first and last of these.
    const SxPoint corners[4] = { { -50, -50 }, { -50, 50 }, { 50, -50 }, { 50, 50 } };
    for (int i = 0; i < 4; ++i)
        expectPoint(t.corners[i], corners[i].x, corners[i].y);
    expectPoint(t.toUnitCoordinates({ 0, 0 }), 0.5f, 0.5f);
    expectPoint(t.toUnitCoordinates({ 50, 50 }), 1.0f, 1.0f);
    expectPoint(t.fromUnitCoordinates(0.25f, 0.75f), -25, 25);
    // Right and bottom name the last covered pixel, so edges at 50 give 49.
    EXPECT_EQ(t.getBoundingRect(), SxRect(-50, -50, 49, 49));

    expectPoint(t.getHandlePoint(4), 0, -50);
    expectPoint(t.getHandlePoint(5), 0, 50);
    expectPoint(t.getHandlePoint(6), -50, 0);
    expectPoint(t.getHandlePoint(7), 50, 0);
    // Handles run from 0 to 7, and the numbers just outside that range give the point (0, 0).
    for (int bad : { -1, 8 })
    {
        const SxPoint p = t.getHandlePoint(bad);
        expectPoint(p, 0, 0);
        EXPECT_FLOAT_EQ(p.weight, 1.0f);
    }
}

TEST(SxTransform, TurnedMapping)
{
    // The quarter turn sends an offset (x, y) to (y, -x): the top left corner, (-50, -25) before
    // turning, lands on (-25, 50), and the width of 100 runs along y.
    const SxTransform t = placed({ 0, 0 }, { 100, 50 }, M_PI / 2);
    expectPoint(t.corners[0], -25, 50);
    expectPoint(t.fromUnitCoordinates(1, 0), -25, -50);
    expectPoint(t.toUnitCoordinates({ -25, -50 }), 1, 0);
    expectPoint(t.toUnitCoordinates({ 25, 50 }), 0, 1);

    // The four-corner variant maps alike from the same corners.
    const SxQuadTransform quad(t.corners[0], t.corners[1], t.corners[2], t.corners[3]);
    for (const SxPoint p : { SxPoint(0, 0), SxPoint(10, -20), SxPoint(-25, 50) })
    {
        const SxPoint a = t.toUnitCoordinates(p), b = quad.toUnitCoordinates(p);
        expectPoint(b, a.x, a.y);
    }
    expectPoint(quad.fromUnitCoordinates(1, 0), -25, -50);
    expectPoint(quad.getCentre(), 0, 0);

    SxQuadTransform scaled(t.corners[0], t.corners[1], t.corners[2], t.corners[3]);
    // The scales stretch the unit range: (1, 0) becomes (200, 0), and on the way back (200, 50) is
    // divided down to (1, 1), the bottom right corner.
    scaled.unitScaleX = 200;
    scaled.unitScaleY = 50;
    expectPoint(scaled.toUnitCoordinates({ -25, -50 }), 200, 0);
    expectPoint(scaled.fromUnitCoordinates(200, 50), 25, -50);

    const SxQuadTransform axisAligned({ 0, 0 }, { 0, 10 }, { 20, 0 }, { 20, 10 });
    EXPECT_TRUE(axisAligned.containsPoint({ 20, 10 }));
    EXPECT_FALSE(axisAligned.containsPoint({ 21, 5 }));
    EXPECT_FLOAT_EQ(axisAligned.getCorner(7).x, 0.0f);
}

TEST(SxTransform, SoftHitTest)
{
    const SxTransform t = placed({ 0, 0 }, { 100, 100 });
    struct Case { SxPoint p; bool inside; } cases[] = {
        { { 0, 0 }, true },
        { { 50.5f, 0 }, true },
        { { 52, 0 }, false },
        { { 50, 0 }, true },       // the right edge itself
        { { 50, 50 }, true },      // the far corner
        { { -50.5f, -50.5f }, true },
        { { 0, -52 }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.p.x << ", " << c.p.y);
        EXPECT_EQ(t.containsPoint(c.p), c.inside);
    }
    // The hard form leaves out the far edge, so 50 misses and 49.9 hits. The soft form has dropped
    // to 0.5 half a pixel beyond the edge, which containsPoint still accepts.
    EXPECT_FLOAT_EQ(t.coverageAt(50, 0, false), 0.0f) << "the hard test stays half open";
    EXPECT_FLOAT_EQ(t.coverageAt(49.9f, 0, false), 1.0f);
    EXPECT_NEAR(t.coverageAt(50.5f, 0, true), 0.5f, 1e-3f);
}

TEST(SxTransform, DegenerateItemsCoverNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    SxTransform neverUpdated;
    SxTransform zeroWidth = placed({ 0, 0 }, { 0, 100 });
    SxTransform zeroBoth = placed({ 0, 0 }, { 0, 0 });
    SxTransform notFinite = placed({ nan, 0 }, { 100, 100 });
    SxTransform infinite = placed({ 0, 0 }, { std::numeric_limits<float>::infinity(), 100 });
    for (const SxTransform* t : { &neverUpdated, &zeroWidth, &zeroBoth, &notFinite, &infinite })
    {
        // (0, 0) is the centre of the zero-size items, and each other point lies within a pixel of
        // one of them, where a soft edge could report a hit.
        for (const SxPoint p : { SxPoint(0, 0), SxPoint(0.1f, 0.1f), SxPoint(-0.5f, 20) })
        {
            EXPECT_FALSE(t->containsPoint(p));
            EXPECT_FLOAT_EQ(t->coverageAt(p.x, p.y, false), 0.0f);
        }
    }
}

TEST(SxTransform, CornerDrags)
{
    const SxPoint noMinimum(0, 0);
    SxTransform free = placed({ 0, 0 }, { 100, 100 });
    // The opposite corner stays at (-50, -50): width 80 + 50 = 130, height 60 + 50 = 110, and the
    // centre moves to (15, 5).
    free.dragHandle(3, { 80, 60 }, false, false, noMinimum);
    expectPoint(free.size, 130, 110);
    expectPoint(free.centre, 15, 5);

    SxTransform aspect = placed({ 0, 0 }, { 100, 100 });
    // The free sizes would be 150 and 110. Keeping the aspect of a square takes the larger for
    // both.
    aspect.dragHandle(3, { 100, 60 }, true, false, noMinimum);
    expectPoint(aspect.size, 150, 150);
    expectPoint(aspect.centre, 25, 25);

    SxTransform topLeft = placed({ 0, 0 }, { 100, 100 });
    topLeft.dragHandle(0, { -70, -60 }, false, false, noMinimum);
    expectPoint(topLeft.size, 120, 110);
    expectPoint(topLeft.centre, -10, -5);

    SxTransform aboutCentre = placed({ 0, 0 }, { 100, 100 });
    aboutCentre.dragHandle(3, { 80, 60 }, false, true, noMinimum);
    expectPoint(aboutCentre.centre, 0, 0);
}

TEST(SxTransform, EdgeDrags)
{
    struct Case
    {
        const char* name;
        int handle;
        SxPoint to;
        bool symmetric;
        SxPoint minimum;
        SxPoint size, centre;
    } cases[] = {
        { "top", 4, { 0, -70 }, false, { 0, 0 }, { 100, 120 }, { 0, -10 } },
        { "top symmetric", 4, { 0, -70 }, true, { 0, 0 }, { 100, 140 }, { 0, 0 } },
        { "top past the minimum", 4, { 0, 40 }, false, { 50, 50 }, { 100, 50 }, { 0, 25 } },
        { "bottom", 5, { 30, 70 }, false, { 0, 0 }, { 100, 120 }, { 0, 10 } },
        { "left", 6, { -60, 0 }, false, { 0, 0 }, { 110, 100 }, { -5, 0 } },
        { "right", 7, { 60, 9 }, true, { 0, 0 }, { 120, 100 }, { 0, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SxTransform t = placed({ 0, 0 }, { 100, 100 });
        // For an edge handle the first flag means symmetric, where for a corner it keeps the
        // aspect. Top dragged to -70 gives 70 + 50 = 120, or 2 * 70 = 140 when symmetric. Dragged
        // to 40 it would leave 10, which the minimum raises to 50.
        t.dragHandle(c.handle, c.to, c.symmetric, false, c.minimum);
        expectPoint(t.size, c.size.x, c.size.y);
        expectPoint(t.centre, c.centre.x, c.centre.y);
        t.updateCorners();
        if (c.handle == 4 && ! c.symmetric)
        {
            EXPECT_NEAR(t.getHandlePoint(5).y, 50.0f, 1e-4f) << "the bottom edge stays";
        }
    }

    for (int unknown : { 8, -1 })
    {
        SxTransform t = placed({ 0, 0 }, { 100, 100 }, 0.4);
        t.dragHandle(unknown, { 300, 300 }, false, false, { 0, 0 });
        expectPoint(t.size, 100, 100);
        expectPoint(t.centre, 0, 0);
    }

    // Two drags in a row must leave the angle alone, checked to double precision.
    SxTransform turned = placed({ 0, 0 }, { 100, 100 }, 0.7);
    turned.dragHandle(3, { 120, 90 }, true, false, { 0, 0 });
    turned.dragHandle(5, { 10, 90 }, false, false, { 0, 0 });
    EXPECT_DOUBLE_EQ(turned.orientation, 0.7);
}

TEST(SxTransform, RemapBetweenFrames)
{
    const SxTransform source = placed({ 0, 0 }, { 100, 100 });

    SxTransform item = placed({ 20, -10 }, { 50, 20 }, 0.3);
    // The target frame comes first, the source frame second. The frames differ only in centre, so
    // the item shifts by (10, 20).
    item.remapBetween(placed({ 10, 20 }, { 100, 100 }), source);
    expectPoint(item.centre, 30, 10, 1e-4f);
    expectPoint(item.size, 50, 20, 1e-4f);
    EXPECT_NEAR(item.orientation, 0.3, 1e-5);

    // Taller than wide, unlike the first item, so swapped sides or an added quarter turn would
    // show. The frame doubles, and with it both offset and size.
    SxTransform upright = placed({ 20, -10 }, { 20, 50 }, 0.3);
    upright.remapBetween(placed({ 0, 0 }, { 200, 200 }), source);
    expectPoint(upright.centre, 40, -20, 1e-3f);
    expectPoint(upright.size, 40, 100, 1e-3f);
    EXPECT_NEAR(upright.orientation, 0.3, 1e-5);
}

TEST(SxTransform, OverlapWithClipper)
{
    const SxTransform origin = placed({ 0, 0 }, { 100, 100 });
    expectRectNear(placed({ 50, 50 }, { 100, 100 }).overlapWith(origin), 0, 0, 50, 50);
    // The turned square reaches 70.7 along each axis, so it cuts all four sides of the other, and
    // the octagon they share still has bounds of 100 by 100.
    expectRectNear(placed({ 0, 0 }, { 100, 100 }, M_PI / 4).overlapWith(origin), -50, -50, 50, 50);
    EXPECT_EQ(placed({ 300, 0 }, { 100, 100 }).overlapWith(origin), SxRect::emptyStart);

    // Unusable corners never reach the clipper.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(placed({ 49990, 0 }, { 100, 100 }).overlapWith(origin), SxRect::emptyStart);
    EXPECT_EQ(placed({ nan, 0 }, { 100, 100 }).overlapWith(origin), SxRect::emptyStart);
    // This item sits at the centre of the other, so the empty result comes from its zero size and
    // not from distance.
    EXPECT_EQ(placed({ 0, 0 }, { 0, 0 }).overlapWith(origin), SxRect::emptyStart);

    EXPECT_TRUE(overlapsTransform(origin, placed({ 50, 50 }, { 100, 100 })));
    EXPECT_TRUE(overlapsTransform(origin, placed({ 0, 0 }, { 100, 100 }, M_PI / 4)));
    EXPECT_FALSE(overlapsTransform(origin, placed({ 300, 0 }, { 100, 100 })));
    // With one item wholly inside the other no edges cross, so containment has to be noticed in
    // both orders.
    EXPECT_TRUE(overlapsTransform(origin, placed({ 10, 10 }, { 20, 20 })));
    EXPECT_TRUE(overlapsTransform(placed({ 10, 10 }, { 20, 20 }), origin));
}

TEST(SxTransform, IntersectsRect)
{
    const SxTransform turned = placed({ 0, 0 }, { 100, 100 }, M_PI / 4);
    // The turned square's tips lie at 70.7, so a band starting at 81 misses by about 10. With the
    // band inside the item no edges cross, and in the "one edge through" case neither shape has a
    // corner in the other.
    struct Case { const char* name; SxTransform item; SxRect band; bool meets; } cases[] = {
        { "turned across the middle (eight crossings)", turned, { -50, -50, 50, 50 }, true },
        { "10 px away", turned, { 81, -10, 120, 10 }, false },
        { "a corner inside", placed({ 0, 0 }, { 100, 100 }), { 40, 40, 60, 60 }, true },
        { "band inside the item", placed({ 0, 0 }, { 100, 100 }), { -10, -10, 10, 10 }, true },
        { "one edge through", placed({ 0, 0 }, { 100, 20 }), { -5, -50, 5, 50 }, true },
        { "apart", placed({ 0, 0 }, { 100, 100 }), { 200, 200, 300, 300 }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.item.intersectsRect(c.band), c.meets);
    }
}

TEST(SxTransform, RescaleNeverOffsetsTheSize)
{
    for (int mode : { 1, 2, 3, 4 })
    {
        SCOPED_TRACE(mode);
        SxTransform t({ 100, 50 }, 0.0, { 40, 20 });
        t.rescale({ 400, 100 }, { 200, 100 }, (SxFitMode) mode);
        // The first size over the second gives ratios of 2 across and 1 down. Mode 2 applies the
        // larger to both axes and mode 3 the smaller, while mode 1 gives each axis its own, so its
        // height stays 20.
        const float s = mode == 1 || mode == 2 ? 2.0f : 1.0f;
        EXPECT_FLOAT_EQ(t.size.x, 40 * s);
        EXPECT_FLOAT_EQ(t.size.y, mode == 1 ? 20 : 20 * s);
        // Mode 4 moves the centre by the width ratio, 100 * 2 = 200, while the size stays 40 by
        // 20.
        EXPECT_FLOAT_EQ(t.centre.x, mode == 4 ? 200 : 100 * s);
    }
}
