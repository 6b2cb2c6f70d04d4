/*
 * Checks the tracing of 8 bit masks into Bezier outlines and the smoothing that fills such
 * outlines back into a mask. A low and a high value decide which pixels count as inside, and
 * potrace then supplies the outlines, which come out either as open curves or as closed ones. The
 * masks are boxes, rings and small specks, whose corners and areas can be worked out by hand.
 * Smoothing is judged by the pixels it leaves in the destination. The last test saves a traced
 * curve to a property set and loads it back.
 */
#include "imaging/strokes/SxMaskTracing.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxOperationError.h"
#include "core/SxPropertySet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace maskTracingTest
{
    SxImageAlphaByte blankMask(int w, int h, uint8_t value = 0)
    {
        SxImageAlphaByte mask(w, h);
        std::fill(mask.pixels, mask.pixels + (size_t) w * (size_t) h, value);
        return mask;
    }

    // Columns and rows first..last, both included.
    void fillBox(SxImageAlphaByte& mask, int firstX, int firstY, int lastX, int lastY, uint8_t value)
    {
        for (int y = firstY; y <= lastY; ++y)
            for (int x = firstX; x <= lastX; ++x)
                mask.getRowPointer(y)[x] = value;
    }

    // A 40 px square with a 20 px hole in its middle, which leaves a band 10 px wide and gives two
    // outlines.
    SxImageAlphaByte ringMask()
    {
        SxImageAlphaByte mask = blankMask(64, 64);
        fillBox(mask, 10, 10, 49, 49, 255);
        fillBox(mask, 20, 20, 39, 39, 0);
        return mask;
    }

    // The island is 10 px square and keeps 5 px clear of the hole's edge on each side, so it
    // traces as a third outline of its own.
    SxImageAlphaByte ringWithIsland()
    {
        SxImageAlphaByte mask = ringMask();
        fillBox(mask, 25, 25, 34, 34, 255);
        return mask;
    }

    // Each row's filled pixels form one run, or none.
    bool rowsAreSingleRuns(const SxImageAlphaByte& mask)
    {
        for (int y = 0; y < mask.height; ++y)
        {
            // A run starts where a filled pixel has no filled pixel to its left, so counting
            // starts counts runs.
            int runs = 0;
            for (int x = 0; x < mask.width; ++x)
                if (mask.getValue(x, y) == 255 && (x == 0 || mask.getValue(x - 1, y) != 255))
                    ++runs;
            if (runs > 1)
                return false;
        }
        return true;
    }

    // Tracing appends to the list it is given, so a fresh one makes the size equal to the number
    // of outlines.
    std::vector<SxBezierCurve> openCurves(const SxImageAlphaByte& mask, int turdSize, int low, int high)
    {
        std::vector<SxBezierCurve> curves;
        traceMaskToCurves(curves, mask, turdSize, low, high);
        return curves;
    }

    // Handles are ignored. The rectangle starts inside out, so the first anchor sets all four
    // sides; a curve without records would return it that way.
    SxRect boundsOfAnchors(const SxBezierCurve& curve)
    {
        SxRect r(1e9f, 1e9f, -1e9f, -1e9f);
        for (const SxBezierControlPoint& c : curve.controlPoints)
        {
            r.left = std::min(r.left, c.anchor.x);
            r.top = std::min(r.top, c.anchor.y);
            r.right = std::max(r.right, c.anchor.x);
            r.bottom = std::max(r.bottom, c.anchor.y);
        }
        return r;
    }

    size_t countOf(const SxImageAlphaByte& mask, uint8_t value)
    {
        return (size_t) std::count(mask.pixels, mask.pixels + (size_t) mask.width * (size_t) mask.height, value);
    }

    TEST(SxMaskTracing, TheInsideRuleDecidesWhatTraces)
    {
        struct Case
        {
            const char* name;
            uint8_t value;
            int low, high;
            size_t outlines;
        };
        // With fixedThresholdRule as the low value, 76 is the smallest value inside and 75 is out.
        // Otherwise low and high bound a window that includes its low end: 25 traces and 24 does
        // not, and 200 is out when high is 100. A high of 256 lets 255 in.
        const Case cases[] = {
            { "nothing set", 0, fixedThresholdRule, 0, 0 },
            { "below the fixed threshold", 75, fixedThresholdRule, 0, 0 },
            { "at the fixed threshold", 76, fixedThresholdRule, 0, 1 },
            { "window's low end", 25, 25, 256, 1 },
            { "just below the window", 24, 25, 256, 0 },
            { "above the window", 200, 25, 100, 0 },
        };
        for (const Case& c : cases)
        {
            SxImageAlphaByte mask = blankMask(64, 64);
            fillBox(mask, 10, 10, 29, 29, c.value);
            EXPECT_EQ(openCurves(mask, 0, c.low, c.high).size(), c.outlines) << c.name;
        }

        // Here the whole mask is just below the threshold, so the image border must not produce an
        // outline either.
        SxImageAlphaByte onlyLow = blankMask(32, 32, 75);
        EXPECT_TRUE(openCurves(onlyLow, 0, fixedThresholdRule, 0).empty());
    }

    TEST(SxMaskTracing, NewCurvesAreAppendedAfterTheCallersOwn)
    {
        SxImageAlphaByte mask = blankMask(64, 64);
        fillBox(mask, 10, 10, 29, 29, 255);
        // The caller's curve has a recognisable record, so the checks notice if tracing replaces,
        // moves or changes it. One open and one closed trace then bring the list to three.
        std::vector<SxBezierCurve> curves(1);
        curves[0].controlPoints.push_back({ SxPoint(1, 2), SxPoint(3, 4), SxPoint(5, 6) });
        traceMaskToCurves(curves, mask, 0, fixedThresholdRule, 0);
        traceMaskToClosedCurves(curves, mask, 0, fixedThresholdRule, 0);
        ASSERT_EQ(curves.size(), 3u);
        ASSERT_EQ(curves[0].controlPoints.size(), 1u);
        EXPECT_EQ(curves[0].controlPoints[0].handle2.y, 6.0f);
        EXPECT_FALSE(curves[1].closed);
        EXPECT_TRUE(curves[2].closed);
    }

    TEST(SxMaskTracing, ASquareTracesToItsFourCornerSegments)
    {
        SxImageAlphaByte mask = blankMask(64, 64);
        fillBox(mask, 10, 10, 29, 29, 255);
        const auto curves = openCurves(mask, 0, fixedThresholdRule, 0);
        ASSERT_EQ(curves.size(), 1u);
        const SxBezierCurve& square = curves[0];
        // One start record plus two for each of the four corners.
        ASSERT_EQ(square.controlPoints.size(), 9u);
        EXPECT_FALSE(square.closed);
        EXPECT_TRUE(square.positivePath);

        // The box covers pixels 10 to 29, and outlines run along pixel borders, so the far sides
        // lie at 29 + 1 = 30. Half a pixel of play is allowed.
        auto onAnEdge = [](const SxPoint& p)
        {
            const bool onVertical = (std::abs(p.x - 10.0f) < 0.5f || std::abs(p.x - 30.0f) < 0.5f) && p.y > 9.5f && p.y < 30.5f;
            const bool onHorizontal = (std::abs(p.y - 10.0f) < 0.5f || std::abs(p.y - 30.0f) < 0.5f) && p.x > 9.5f && p.x < 30.5f;
            return onVertical || onHorizontal;
        };
        for (const SxBezierControlPoint& c : square.controlPoints)
            for (const SxPoint* p : { &c.anchor, &c.handle1, &c.handle2 })
            {
                EXPECT_EQ(p->weight, 1.0f);
                EXPECT_EQ(p->extra1, 0.0f);
                EXPECT_TRUE(onAnEdge(*p)) << p->x << ", " << p->y;
            }

        // Corner records sit at 1, 3, 5 and 7, each with its handles on it;
        // potrace walks the corners in this order, from some starting corner.
        const SxPoint corners[] = { SxPoint(10, 10), SxPoint(30, 10), SxPoint(30, 30), SxPoint(10, 30) };
        const SxPoint& firstCorner = square.controlPoints[1].anchor;
        const auto start = std::find_if(std::begin(corners), std::end(corners), [&](const SxPoint& q)
        {
            return std::abs(q.x - firstCorner.x) < 0.5f && std::abs(q.y - firstCorner.y) < 0.5f;
        });
        // Checked before the loop, because the offset from corners is meaningless if no corner
        // matched.
        ASSERT_NE(start, std::end(corners));
        for (int k = 0; k < 4; ++k)
        {
            const SxBezierControlPoint& c = square.controlPoints[(size_t) (1 + 2 * k)];
            // Wraps round the corner list: if the trace starts at corner 2, (30, 30), then k = 3
            // expects (2 + 3) % 4 = 1, which is (30, 10).
            const SxPoint& expected = corners[(size_t) ((start - corners) + k) % 4];
            EXPECT_NEAR(c.anchor.x, expected.x, 0.5f) << k;
            EXPECT_NEAR(c.anchor.y, expected.y, 0.5f) << k;
            EXPECT_EQ(c.handle1.x, c.anchor.x);
            EXPECT_EQ(c.handle2.y, c.anchor.y);
        }
        // The start record is the end point of the last segment.
        EXPECT_EQ(square.controlPoints[0].anchor.x, square.controlPoints[8].anchor.x);
        EXPECT_EQ(square.controlPoints[0].anchor.y, square.controlPoints[8].anchor.y);
    }

    TEST(SxMaskTracing, HolesReadNegativeExceptTheLastClosedPath)
    {
        const SxImageAlphaByte ring = ringMask();
        // The open form gives the outer outline first and then the hole, whose sign is negative.
        const auto open = openCurves(ring, 0, fixedThresholdRule, 0);
        ASSERT_EQ(open.size(), 2u);
        EXPECT_TRUE(open[0].positivePath);
        EXPECT_FALSE(open[1].positivePath);

        std::vector<SxBezierCurve> closed;
        traceMaskToClosedCurves(closed, ring, 0, fixedThresholdRule, 0);
        ASSERT_EQ(closed.size(), 2u);
        for (const SxBezierCurve& c : closed)
            EXPECT_TRUE(c.closed);
        EXPECT_TRUE(closed[0].positivePath);
        // The hole comes last here, and in the closed form the last path reads positive even when
        // it is a hole.
        EXPECT_TRUE(closed[1].positivePath);
        // The closed form of a square has one record per side, against nine records in the open
        // form.
        EXPECT_EQ(closed[1].controlPoints.size(), 4u);

        // With an island inside it the hole is no longer last and keeps its sign.
        closed.clear();
        traceMaskToClosedCurves(closed, ringWithIsland(), 0, fixedThresholdRule, 0);
        ASSERT_EQ(closed.size(), 3u);
        EXPECT_TRUE(closed[0].positivePath);
        EXPECT_FALSE(closed[1].positivePath);
        EXPECT_TRUE(closed[2].positivePath);
    }

    TEST(SxMaskTracing, TurdSizeDropsSmallSpecks)
    {
        SxImageAlphaByte mask = blankMask(16, 16);
        // The speck is two pixels side by side, which a turd size of 0 keeps and one of 4 drops.
        fillBox(mask, 5, 5, 6, 5, 255);
        EXPECT_EQ(openCurves(mask, 0, fixedThresholdRule, 0).size(), 1u);
        EXPECT_TRUE(openCurves(mask, 4, fixedThresholdRule, 0).empty());
    }

    TEST(SxMaskTracing, RegionsPastTheFirstRowWordTraceInPlace)
    {
        SxImageAlphaByte mask = blankMask(130, 40);
        // The box runs from column 60 to the right border at 129, so it crosses columns 64 and
        // 128, where new words begin in a packed bitmap. An error in word or bit order would split
        // the region or shift its sides.
        fillBox(mask, 60, 5, 129, 34, 255);
        const auto curves = openCurves(mask, 0, 25, 256);
        ASSERT_EQ(curves.size(), 1u);
        const SxRect r = boundsOfAnchors(curves[0]);
        EXPECT_NEAR(r.left, 60.0f, 0.5f);
        // The last filled column is 129, so the right side lies at 130, on the mask's own border;
        // the bottom is 34 + 1 = 35 in the same way.
        EXPECT_NEAR(r.right, 130.0f, 0.5f);
        EXPECT_NEAR(r.top, 5.0f, 0.5f);
        EXPECT_NEAR(r.bottom, 35.0f, 0.5f);
    }

    TEST(SxMaskTracing, EmptyAndTinyMasks)
    {
        EXPECT_TRUE(openCurves(SxImageAlphaByte(), 0, fixedThresholdRule, 0).empty());
        EXPECT_TRUE(openCurves(SxImageAlphaByte(0, 0), 0, 25, 256).empty());
        // A single pixel may or may not give an outline; the test only asks that the call returns
        // with no more than one.
        EXPECT_LE(openCurves(blankMask(1, 1, 255), 0, fixedThresholdRule, 0).size(), 1u);
    }

    TEST(SxMaskTracing, SmoothingFillsASmoothOutline)
    {
        SxImageAlphaByte jagged = blankMask(40, 40);
        fillBox(jagged, 10, 10, 29, 29, 255);
        // Clears every second pixel of the top row and of the right column, which leaves one pixel
        // deep notches along two sides.
        for (int i = 10; i <= 29; i += 2)
        {
            jagged.getRowPointer(10)[i] = 0;
            jagged.getRowPointer(i)[29] = 0;
        }
        SxImageAlphaByte smoothed = blankMask(40, 40);
        smoothMaskByTracing(smoothed, jagged, 0, fixedThresholdRule, 0, 0.5f);
        // Together the two counts must cover all 40 * 40 pixels, so the result holds no grey
        // values.
        EXPECT_EQ(countOf(smoothed, 0) + countOf(smoothed, 255), 1600u);
        EXPECT_EQ(smoothed.getValue(20, 20), 255);
        EXPECT_EQ(smoothed.getValue(2, 2), 0);
        // The outline runs through the middles of the square's sides, so it
        // holds about half the square; the notches leave no mark.
        const size_t filled = countOf(smoothed, 255);
        // The square has 400 pixels and half of it is 200, so the limits leave room for rounded
        // corners and the notches.
        EXPECT_GT(filled, 150u);
        EXPECT_LT(filled, 300u);
        EXPECT_TRUE(rowsAreSingleRuns(smoothed));
        for (int y = 14; y <= 24; ++y)
            EXPECT_EQ(smoothed.getValue(20, y), 255) << y;
    }

    TEST(SxMaskTracing, SmoothingCutsHolesUnlessTheHoleIsTheLastPath)
    {
        struct Case
        {
            // Each case names the value expected at (30, 22), a spot inside the hole but above the
            // island, which starts at row 25.
            const char* name;
            SxImageAlphaByte source;
            uint8_t inTheHole;
        };
        const Case cases[] = {
            { "the hole is the last path", ringMask(), 255 },
            { "an island follows the hole", ringWithIsland(), 0 },
        };
        for (const Case& c : cases)
        {
            SxImageAlphaByte smoothed = blankMask(64, 64);
            smoothMaskByTracing(smoothed, c.source, 0, fixedThresholdRule, 0, 0.5f);
            EXPECT_EQ(smoothed.getValue(2, 2), 0) << c.name;
            EXPECT_EQ(smoothed.getValue(30, 15), 255) << c.name;
            EXPECT_EQ(smoothed.getValue(30, 22), c.inTheHole) << c.name;
            // This spot is 255 in both cases for different reasons: in the first the hole has been
            // filled in, in the second it lies on the island.
            EXPECT_EQ(smoothed.getValue(30, 30), 255) << c.name;
        }
    }

    TEST(SxMaskTracing, SmoothingKeepsTheBorderOutUnderTheWindowRule)
    {
        const SxImageAlphaByte full = blankMask(40, 40, 255);
        SxImageAlphaByte windowed = blankMask(40, 40);
        // Each pixel of the source is inside the window of 25 to 256, so the zeros expected along
        // the four borders come from the smoothing and not from the source.
        smoothMaskByTracing(windowed, full, 0, 25, 256, 0.0f);
        EXPECT_EQ(windowed.getValue(20, 20), 255);
        for (int i = 0; i < 40; ++i)
        {
            EXPECT_EQ(windowed.getValue(i, 0), 0) << i;
            EXPECT_EQ(windowed.getValue(0, i), 0) << i;
            EXPECT_EQ(windowed.getValue(i, 39), 0) << i;
            EXPECT_EQ(windowed.getValue(39, i), 0) << i;
        }
    }

    TEST(SxMaskTracing, SmoothingLeavesTheDestinationWhenThereIsNothingToDo)
    {
        // 7 is neither of the two values smoothing writes, so a single changed pixel lowers the
        // count.
        SxImageAlphaByte untouched = blankMask(40, 40, 7);
        // A source with nothing to trace is a success that leaves the destination as it was,
        // unlike the refusals below, which return false.
        EXPECT_TRUE(smoothMaskByTracing(untouched, blankMask(40, 40), 0, fixedThresholdRule, 0, 0.5f));
        EXPECT_EQ(countOf(untouched, 7), 1600u);

        SxImageAlphaByte source = blankMask(40, 40);
        fillBox(source, 10, 10, 29, 29, 255);
        SxImageAlphaByte otherSize = blankMask(30, 30, 7);
        // Takes away any message left by earlier calls, so the text read below belongs to this
        // refusal.
        sxTakeOperationError();
        EXPECT_FALSE(smoothMaskByTracing(otherSize, source, 0, fixedThresholdRule, 0, 0.5f));
        EXPECT_EQ(countOf(otherSize, 7), 900u);
        EXPECT_EQ(sxTakeOperationError(), "mask smoothing refused: a destination of 30 x 30 for a source of 40 x 40");
        // Both sizes agree here, so the call gets past the size comparison and must be refused for
        // having no pixels.
        SxImageAlphaByte none(0, 0);
        EXPECT_FALSE(smoothMaskByTracing(none, none, 0, fixedThresholdRule, 0, 0.5f));
        EXPECT_EQ(sxTakeOperationError(), "mask smoothing refused: the mask has no pixels");
    }

    TEST(SxMaskTracing, ATracedCurveSavesAsItsBlockAndLoadsBack)
    {
        SxImageAlphaByte mask = blankMask(64, 64);
        fillBox(mask, 10, 10, 29, 29, 255);
        auto curves = openCurves(mask, 0, fixedThresholdRule, 0);
        ASSERT_EQ(curves.size(), 1u);
        SxBezierCurve& square = curves[0];
        // The trace sets this flag to true, so turning it off shows that the saved value is the
        // curve's own and not a constant.
        square.positivePath = false;
        // A NaN coordinate must come back as NaN, neither rejected nor replaced by 0.
        square.controlPoints[2].handle1.x = std::nanf("");
        SxPropertySet set;
        square.saveToPropertySet(set, "Curve0");
        // JUCE's base64 text begins with the number of bytes and a dot.
        EXPECT_TRUE(set.getValue("Curve0").startsWith("232."));
        juce::MemoryBlock block;
        ASSERT_TRUE(block.fromBase64Encoding(set.getValue("Curve0")));
        // Nine records of six 4 byte coordinates take 216 bytes, which leaves 16 for everything
        // else in the block.
        ASSERT_EQ(block.getSize(), 232u);
        const uint8_t start[] = { 0x02, 0x01, 0x00, 0x00 };
        EXPECT_EQ(std::memcmp(block.getData(), start, 4), 0);

        SxBezierCurve loaded;
        loaded.loadFromPropertySet(set, "Curve0");
        ASSERT_EQ(loaded.controlPoints.size(), 9u);
        EXPECT_FALSE(loaded.closed);
        EXPECT_FALSE(loaded.positivePath);
        for (size_t i = 0; i < 9; ++i)
        {
            const SxBezierControlPoint& a = square.controlPoints[i];
            const SxBezierControlPoint& b = loaded.controlPoints[i];
            EXPECT_EQ(b.anchor.x, a.anchor.x);
            EXPECT_EQ(b.anchor.y, a.anchor.y);
            EXPECT_EQ(b.handle2.x, a.handle2.x);
            // Point weights come back as 1, the value the trace gives them.
            EXPECT_EQ(b.handle1.weight, 1.0f);
        }
        EXPECT_TRUE(std::isnan(loaded.controlPoints[2].handle1.x));

        // The child-set form: a count past the keys gives records at (0, 0).
        SxPropertySet keyed;
        // Claims two records, but only record 0 has its six coordinates; record 1 has a single
        // key. Each key starts with the record's index, as in 0mAnchor.x.
        keyed.setInt("PointCount", 2);
        keyed.setInt("Closed", 1);
        keyed.setInt("PositivePath", 1);
        for (const char* suffix : { "mAnchor.x", "mAnchor.y", "mHandle1.x", "mHandle1.y", "mHandle2.x", "mHandle2.y" })
            keyed.setFloat(juce::String("0") + suffix, 4.0f);
        keyed.setFloat("1mAnchor.x", 0.0f);
        set.setPropertySetValue("keyed", keyed);
        // The same load call accepts both forms. loaded still holds nine records and is open, so
        // the read must shrink the list to two and set the closed flag.
        loaded.loadFromPropertySet(set, "keyed");
        ASSERT_EQ(loaded.controlPoints.size(), 2u);
        EXPECT_TRUE(loaded.closed);
        EXPECT_EQ(loaded.controlPoints[0].handle2.y, 4.0f);
        for (const SxPoint* p : { &loaded.controlPoints[1].anchor, &loaded.controlPoints[1].handle1,
                                  &loaded.controlPoints[1].handle2 })
        {
            EXPECT_EQ(p->x, 0.0f);
            EXPECT_EQ(p->y, 0.0f);
        }
    }
}
