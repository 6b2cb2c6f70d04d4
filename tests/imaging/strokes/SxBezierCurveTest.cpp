/*
 * Checks SxBezierCurve on small curves whose samples can be worked out by hand. The first tests
 * turn control points into point lists in three ways: whole, cut into sections, and passing
 * through the anchors. Later ones smooth, split, thin, move and measure curves. The last group
 * loads curves from two stored forms, a binary block and a keyed set, including damaged ones.
 * Curves are built by small helpers, and both stored forms are checked against the same two-point
 * curve.
 */
#include "imaging/strokes/SxBezierCurve.h"

#include "core/SxPropertySet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace bezierCurveTest
{
    // Takes the anchor, then handle1 on the side of the previous point, then handle2 on the side
    // of the next one.
    SxBezierControlPoint controlPoint(float x, float y, float h1x, float h1y, float h2x, float h2y)
    {
        return { SxPoint(x, y), SxPoint(h1x, h1y), SxPoint(h2x, h2y) };
    }

    // Anchors on the x axis with handles on the anchors.
    SxBezierCurve anchorsAt(std::initializer_list<std::pair<float, float>> anchors)
    {
        SxBezierCurve curve;
        // With the handles on the anchors each segment is a straight line, but its samples are not
        // evenly spaced: from 0 to 10, a quarter of the parameter reaches x = 1.5625.
        for (const auto& [x, y] : anchors)
            curve.controlPoints.push_back(controlPoint(x, y, x, y, x, y));
        return curve;
    }

    // Drops weight and the extra values, so a test that cares about them has to check them
    // separately.
    std::vector<std::pair<float, float>> xyOf(const SxPointList& list)
    {
        std::vector<std::pair<float, float>> xy;
        for (const SxPoint& p : list)
            xy.emplace_back(p.x, p.y);
        return xy;
    }

    std::vector<float> anchorXs(const SxBezierCurve& curve)
    {
        std::vector<float> xs;
        for (const SxBezierControlPoint& c : curve.controlPoints)
            xs.push_back(c.anchor.x);
        return xs;
    }

    // The control values 0, 10, 20 and 30 are evenly spaced, so x is exactly 30 times the
    // parameter. The weight of 0.25 is set on the second anchor alone, which shows whose weight
    // the samples take.
    SxBezierCurve straightThirty()
    {
        SxBezierCurve curve;
        curve.controlPoints.push_back(controlPoint(0, 0, 0, 0, 10, 0));
        curve.controlPoints.push_back(controlPoint(30, 0, 20, 0, 30, 0));
        curve.controlPoints[1].anchor.weight = 0.25f;
        return curve;
    }

    TEST(SxBezierCurve, FlattenSamplesEverySegmentWithTheEndAnchorsValues)
    {
        SxPointList open;
        // Three steps give four samples, both ends included.
        straightThirty().flatten(open, 3.0f);
        EXPECT_EQ(xyOf(open), (std::vector<std::pair<float, float>> { { 0, 0 }, { 10, 0 }, { 20, 0 }, { 30, 0 } }));
        // Even the first sample, which lies on the first anchor, carries the weight of the anchor
        // that ends the segment.
        for (const SxPoint& p : open)
            EXPECT_EQ(p.weight, 0.25f);

        SxBezierCurve closedCurve = straightThirty();
        closedCurve.closed = true;
        SxPointList closed;
        closedCurve.flatten(closed, 3.0f);
        // Closing adds a segment back to the start, so two segments of four samples make 8. The
        // last sample already lies on the first, so no further point is added.
        ASSERT_EQ(closed.size(), 8u);
        EXPECT_EQ(xyOf(closed).front(), (std::pair<float, float> { 0, 0 }));
        EXPECT_EQ(xyOf(closed)[4], (std::pair<float, float> { 30, 0 }));
        EXPECT_EQ(xyOf(closed).back(), (std::pair<float, float> { 0, 0 }));

        // A closed curve whose last sample differs in x and y gets the first point again.
        SxBezierCurve triangle = anchorsAt({ { 0, 0 }, { 10, 0 }, { 10, 10 } });
        triangle.closed = true;
        triangle.controlPoints[0].anchor = SxPoint(1, 1);
        // The list already holds a point before the call. The closing step compares with the first
        // point of the whole list, so it is (-4, -4) that gets repeated and not the curve's own
        // start.
        SxPointList looped { SxPoint(-4.0f, -4.0f) };
        triangle.flatten(looped, 2.0f);
        // One point was there before, three segments of three samples add 9, and the closing point
        // makes 11.
        EXPECT_EQ(looped.size(), 1u + 9u + 1u);
        EXPECT_EQ(xyOf(looped).back(), (std::pair<float, float> { -4, -4 }));

        SxBezierCurve single = anchorsAt({ { 7, 8 } });
        SxPointList copies;
        single.flatten(copies, 4.0f);
        // A lone point has no segment, yet four steps still give five samples, all on the anchor.
        EXPECT_EQ(xyOf(copies), (std::vector<std::pair<float, float>>(5, { 7, 8 })));
    }

    TEST(SxBezierCurve, SectionsCutAfterMaxLengthAndDropTheLastRun)
    {
        SxBezierCurve curve;
        curve.controlPoints.push_back(controlPoint(0, 0, 0, 0, 33.33f, 0));
        curve.controlPoints.push_back(controlPoint(100, 0, 66.67f, 0, 100, 0));
        std::vector<SxPointList> sections;
        // Samples come about every 10 units and a run is cut once it is longer than 25, which
        // first happens at 30. The next run starts on that same point. After the cuts near 30, 60
        // and 90, the remaining 10 units are too short and are dropped.
        curve.flattenIntoSections(sections, 25.0f, 10.0f);
        ASSERT_EQ(sections.size(), 3u);
        const float starts[] = { 0, 30, 60 };
        for (size_t i = 0; i < 3; ++i)
        {
            ASSERT_EQ(sections[i].size(), 4u) << i;
            // The handles are thirds rounded to two decimals, so the samples miss the round
            // numbers by a tiny amount and need a tolerance.
            EXPECT_NEAR(sections[i].front().x, starts[i], 0.05f) << i;
            EXPECT_NEAR(sections[i].back().x, starts[i] + 30.0f, 0.05f) << i;
        }
    }

    TEST(SxBezierCurve, ThroughAnchorsRunsFromTheFirstAnchorToTheLastPassingEach)
    {
        SxBezierCurve curve = anchorsAt({ { 0, 0 }, { 10, 0 }, { 20, 5 } });
        curve.controlPoints[1].anchor.weight = 0.5f;
        SxPointList samples;
        curve.flattenThroughAnchors(samples, 4.0f);
        // Two spans of five samples each. Neighbouring spans both include the anchor they share,
        // so (10, 0) appears at index 4 and again at index 5.
        ASSERT_EQ(samples.size(), 10u);
        EXPECT_EQ(xyOf(samples)[0], (std::pair<float, float> { 0, 0 }));
        EXPECT_EQ(xyOf(samples)[4], (std::pair<float, float> { 10, 0 }));
        EXPECT_EQ(xyOf(samples)[5], (std::pair<float, float> { 10, 0 }));
        EXPECT_EQ(xyOf(samples)[9], (std::pair<float, float> { 20, 5 }));
        for (const SxPoint& p : samples)
        {
            // Unlike flatten, this form does not carry over the weight of 0.5 on the middle
            // anchor: samples come out with weight 1 and extras that sum to 0.
            EXPECT_EQ(p.weight, 1.0f);
            EXPECT_EQ(p.extra1 + p.extra2 + p.extra3, 0.0f);
        }
    }

    TEST(SxBezierCurve, CurvesThatCannotBeSampledAppendNothing)
    {
        // A closed curve gives nothing through its anchors, although flatten does sample closed
        // curves.
        SxBezierCurve closedThree = anchorsAt({ { 0, 0 }, { 10, 0 }, { 20, 5 } });
        closedThree.closed = true;
        const struct
        {
            const char* name;
            SxBezierCurve curve;
        } cases[] = {
            { "empty", SxBezierCurve() }, { "one point", anchorsAt({ { 1, 2 } }) }, { "closed", closedThree }
        };
        for (const auto& c : cases)
        {
            SxPointList through, flat;
            std::vector<SxPointList> sections;
            c.curve.flattenThroughAnchors(through, 4.0f);
            // The calls depend on the number of points. One point is too short for sections but
            // still flattens into copies, so flatten is asked to append nothing for the empty
            // curve alone.
            if (c.curve.controlPoints.size() < 2)
                c.curve.flattenIntoSections(sections, 1.0f, 4.0f);
            if (c.curve.controlPoints.empty())
                c.curve.flatten(flat, 4.0f);
            EXPECT_TRUE(through.empty()) << c.name;
            EXPECT_TRUE(sections.empty()) << c.name;
            EXPECT_TRUE(flat.empty()) << c.name;
        }
        EXPECT_EQ(SxBezierCurve().getSegment(0).p3.x, 0.0f);
        const SxBezierCurve two = straightThirty();
        // An open curve of two points has the single segment 0. Index 1 would be the closing
        // segment, and like the other indices outside the range it must come back as zeros instead
        // of reading past the points.
        for (int outside : { -1, 1, 1000 })
        {
            const SxBezierSegment s = two.getSegment(outside);
            EXPECT_EQ(s.p0.x + s.p3.x + (float) (s.ax + s.bx + s.cx), 0.0f) << outside;
        }
        EXPECT_EQ(two.getSegment(0).p3.x, 30.0f);
    }

    TEST(SxBezierCurve, StepsAreHeldToAUsableRange)
    {
        const struct
        {
            float steps;
            size_t samples;
        } cases[] = { { 0.0f, 2 }, { -3.0f, 2 }, { std::nanf(""), 2 }, { 1.0e12f, 10001 } };
        for (const auto& c : cases)
        {
            SxPointList flat, through;
            std::vector<SxPointList> sections;
            straightThirty().flatten(flat, c.steps);
            straightThirty().flattenThroughAnchors(through, c.steps);
            // The curve is 30 long, so the limit of 1.0e9 is not reached and no result is checked.
            // The call just has to return for every step value.
            straightThirty().flattenIntoSections(sections, 1.0e9f, c.steps);
            EXPECT_EQ(flat.size(), c.samples) << c.steps;
            // The spans accumulate t in single precision: the last step may land either side of 1.
            EXPECT_NEAR((double) through.size(), (double) c.samples, 1.0) << c.steps;
        }
    }

    TEST(SxBezierCurve, SmoothHandlesMovesInnerHandlesAlongTheChord)
    {
        SxBezierCurve curve = anchorsAt({ { 0, 0 }, { 10, 0 }, { 30, 0 } });
        curve.controlPoints[0].handle2 = SxPoint(3, 3);
        curve.controlPoints[1].handle1 = SxPoint(9, 4);
        curve.controlPoints[1].handle2 = SxPoint(11, -4);
        SxBezierCurve unchanged = curve;
        // An amount of 0 must leave the handles exactly where they were.
        unchanged.smoothHandles(0.0f);
        EXPECT_EQ(unchanged.controlPoints[1].handle1.y, 4.0f);
        EXPECT_EQ(unchanged.controlPoints[1].handle2.x, 11.0f);

        curve.smoothHandles(1.0f);
        // The handles move onto the line between the neighbouring anchors at 0 and 30. With an
        // amount of 1 each lands halfway to its neighbour: 10 - 10 / 2 = 5 here, and 10 + 20 / 2 =
        // 20 for the other handle.
        EXPECT_EQ(curve.controlPoints[1].handle1.x, 5.0f);
        EXPECT_EQ(curve.controlPoints[1].handle1.y, 0.0f);
        EXPECT_EQ(curve.controlPoints[1].handle2.x, 20.0f);
        EXPECT_EQ(curve.controlPoints[1].handle2.y, 0.0f);
        // The first point has no previous neighbour to define a chord, so its handle stays at 3.
        EXPECT_EQ(curve.controlPoints[0].handle2.x, 3.0f);

        // Both neighbours lie on the same spot, so the chord has no length and no direction. The
        // handles then stay as they are.
        SxBezierCurve folded = anchorsAt({ { 0, 0 }, { 10, 0 }, { 0, 0 } });
        folded.controlPoints[1].handle1 = SxPoint(8, 1);
        folded.smoothHandles(1.0f);
        EXPECT_EQ(folded.controlPoints[1].handle1.x, 8.0f);
        EXPECT_EQ(folded.controlPoints[1].handle1.y, 1.0f);
    }

    TEST(SxBezierCurve, SplitAndThinningKeepTheEnds)
    {
        const SxBezierCurve eight = anchorsAt({ { 0, 0 }, { 10, 0 }, { 20, 0 }, { 30, 0 }, { 40, 0 }, { 50, 0 },
                                                { 60, 0 }, { 70, 0 } });
        const std::vector<SxBezierCurve> parts = eight.splitByLength(25.0f);
        ASSERT_EQ(parts.size(), 3u);
        // Lengths add up as 10, 20, 30, and the part ends at the first anchor past 25. That anchor
        // also opens the next part, so neighbouring parts join without a gap.
        EXPECT_EQ(anchorXs(parts[0]), (std::vector<float> { 0, 10, 20, 30 }));
        EXPECT_EQ(anchorXs(parts[1]), (std::vector<float> { 30, 40, 50, 60 }));
        // The leftover part is kept even though it is short, and it ends with the last anchor
        // twice. Code that walks the parts has to cope with a segment of no length.
        EXPECT_EQ(anchorXs(parts[2]), (std::vector<float> { 60, 70, 70 }));
        EXPECT_FALSE(parts[2].closed);
        EXPECT_TRUE(parts[2].positivePath);
        EXPECT_TRUE(SxBezierCurve().splitByLength(25.0f).empty());

        SxBezierCurve thinned = eight;
        thinned.removeCloseAnchors(1000.0f);
        EXPECT_EQ(anchorXs(thinned), (std::vector<float> { 0, 70 }));
        thinned = eight;
        thinned.removeCloseAnchors(15.0f);
        // Anchors nearer than 15 to the last kept one go: 10 is dropped, 20 is kept, and so on up
        // to 60. The anchor at 70 is only 10 further on but stays, because the ends are kept.
        EXPECT_EQ(anchorXs(thinned), (std::vector<float> { 0, 20, 40, 60, 70 }));
        SxBezierCurve empty;
        empty.removeCloseAnchors(5.0f);
        EXPECT_TRUE(empty.controlPoints.empty());
    }

    TEST(SxBezierCurve, MovingTurningAndCentre)
    {
        SxBezierCurve curve = anchorsAt({ { 1, 0 } });
        curve.controlPoints[0].anchor.weight = 0.3f;
        // A quarter turn takes (1, 0) to (0, 1), and the factor of 2 makes it (0, 2). The cosine
        // of the rounded angle is not exactly 0, hence the tolerances.
        curve.rotateAndScale(M_PI / 2.0, SxPoint(0, 0), 2.0f);
        EXPECT_NEAR(curve.controlPoints[0].anchor.x, 0.0f, 1.0e-5f);
        EXPECT_NEAR(curve.controlPoints[0].anchor.y, 2.0f, 1.0e-5f);
        // Turning rebuilds the point: the weight of 0.3 is not kept and becomes 1.
        EXPECT_EQ(curve.controlPoints[0].anchor.weight, 1.0f);

        curve.translate(SxPoint(3, -1));
        // The handle started on the anchor and turned with it to (0, 2), so moving by (3, -1) puts
        // it at (3, 1).
        EXPECT_NEAR(curve.controlPoints[0].handle2.x, 3.0f, 1.0e-5f);
        EXPECT_NEAR(curve.controlPoints[0].handle2.y, 1.0f, 1.0e-5f);

        SxBezierCurve far = anchorsAt({ { 60000, 70000 }, { 61000, 75000 } });
        const SxPoint centre = far.getCentre();
        // The box has to start from the points themselves. One that began at the origin would give
        // 61000 / 2 = 30500 here.
        EXPECT_EQ(centre.x, 60500.0f);
        EXPECT_EQ(centre.y, 72500.0f);
        EXPECT_EQ(centre.weight, 1.0f);
        const SxPoint none = SxBezierCurve().getCentre();
        EXPECT_EQ(none.x, 0.0f);
        EXPECT_EQ(none.y, 0.0f);
    }

    // The box takes the inner handles (the first point's outgoing one, the
    // last point's incoming one) and leaves the two outer ones out.
    TEST(SxBezierCurve, CentreOfAnchorsAndInnerHandles)
    {
        SxBezierCurve curve;
        curve.controlPoints = { controlPoint(0, 0, -900, -900, 10, -40), controlPoint(100, 20, 130, 60, 900, 900) };
        const SxPoint centre = curve.getCentre();
        // Across, the box spans 0 to 130, the far end being the last point's incoming handle,
        // which gives 65. Down, it spans -40 to 60, which gives 10. Taking in the outer handles
        // would move the centre to (0, 0).
        EXPECT_EQ(centre.x, 65.0f);
        EXPECT_EQ(centre.y, 10.0f);

        SxBezierCurve single;
        single.controlPoints = { controlPoint(-7, 3, -900, -900, 900, 900) };
        // With one point both handles are outer ones, so the centre is the anchor.
        EXPECT_EQ(single.getCentre().x, -7.0f);
        EXPECT_EQ(single.getCentre().y, 3.0f);
    }

    // Writes the integers first and then the floats, as in a stored curve: 258, the closed flag,
    // the positive flag and the count, followed by six floats per point.
    juce::String curveBlock(std::initializer_list<int> ints, std::initializer_list<float> floats)
    {
        juce::MemoryOutputStream out;
        for (int v : ints)
            out.writeInt(v);
        for (float v : floats)
            out.writeFloat(v);
        return out.getMemoryBlock().toBase64Encoding();
    }

    // Expects the numbers 1 to 12 in stored order: anchor, handle1, handle2, each as x and y. Any
    // swap of two fields therefore fails.
    void expectTwoPointCurve(const SxBezierCurve& c, bool closed, bool positive)
    {
        ASSERT_EQ(c.controlPoints.size(), 2u);
        EXPECT_EQ(c.closed, closed);
        EXPECT_EQ(c.positivePath, positive);
        const float expected[2][6] = { { 1, 2, 3, 4, 5, 6 }, { 7, 8, 9, 10, 11, 12 } };
        for (int i = 0; i < 2; ++i)
        {
            const SxBezierControlPoint& p = c.controlPoints[(size_t) i];
            const float got[6] = { p.anchor.x, p.anchor.y, p.handle1.x, p.handle1.y, p.handle2.x, p.handle2.y };
            for (int k = 0; k < 6; ++k)
                EXPECT_EQ(got[k], expected[i][k]) << i << " " << k;
            for (const SxPoint* q : { &p.anchor, &p.handle1, &p.handle2 })
            {
                // The block has no room for weights or extras, so loaded points get a weight of 1
                // and extras that sum to 0, even where the saved anchor had 0.5.
                EXPECT_EQ(q->weight, 1.0f);
                EXPECT_EQ(q->extra1 + q->extra2 + q->extra3, 0.0f);
            }
        }
    }

    TEST(SxBezierCurve, TheBlockFormSavesAndLoadsBack)
    {
        SxBezierCurve saved;
        saved.controlPoints.push_back(controlPoint(1, 2, 3, 4, 5, 6));
        saved.controlPoints.push_back(controlPoint(7, 8, 9, 10, 11, 12));
        saved.controlPoints[0].anchor.weight = 0.5f;
        saved.closed = true;
        saved.positivePath = false;
        SxPropertySet set;
        saved.saveToPropertySet(set, "Curve0");

        juce::MemoryBlock block;
        ASSERT_TRUE(block.fromBase64Encoding(set.getValue("Curve0")));
        // Four integers of four bytes make 16, and two points of six floats make 48.
        ASSERT_EQ(block.getSize(), 16u + 48u);
        // The stream reads the block in place without copying it, so the block has to outlive the
        // stream.
        juce::MemoryInputStream in(block, false);
        EXPECT_EQ(in.readInt(), 258);
        EXPECT_EQ(in.readInt(), 1);
        EXPECT_EQ(in.readInt(), 0);
        EXPECT_EQ(in.readInt(), 2);
        EXPECT_EQ(in.readFloat(), 1.0f);

        SxBezierCurve loaded = anchorsAt({ { 9, 9 } });
        loaded.loadFromPropertySet(set, "Curve0");
        expectTwoPointCurve(loaded, true, false);
        const SxBezierCurve copy(loaded);
        expectTwoPointCurve(copy, true, false);

        // The first integer is 7 instead of 258, and the curve must still load. The flags are
        // reversed from the saved curve, which shows that they are read separately.
        set.setString("other", curveBlock({ 7, 0, 1, 2 }, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }));
        loaded.loadFromPropertySet(set, "other");
        expectTwoPointCurve(loaded, false, true);

        // Counts past what the block holds read the points it does hold.
        set.setString("long", curveBlock({ 258, 1, 1, 1000000000 }, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13 }));
        loaded.loadFromPropertySet(set, "long");
        expectTwoPointCurve(loaded, true, true);
    }

    TEST(SxBezierCurve, TheKeyedFormLoadsAndItsCountIsHeldToItsKeys)
    {
        SxPropertySet keyed;
        keyed.setInt("Closed", 1);
        keyed.setInt("PointCount", 2);
        const char* suffixes[] = { "mAnchor.x", "mAnchor.y", "mHandle1.x", "mHandle1.y", "mHandle2.x", "mHandle2.y" };
        for (int i = 0; i < 2; ++i)
            for (int k = 0; k < 6; ++k)
                keyed.setFloat(juce::String(i) + suffixes[k], (float) (i * 6 + k + 1));
        SxPropertySet set;
        set.setPropertySetValue("Curve0", keyed);
        SxBezierCurve loaded;
        loaded.loadFromPropertySet(set, "Curve0");
        // The keyed set has no entry for positivePath, and the curve loads with it false.
        expectTwoPointCurve(loaded, true, false);

        // A count past the set's keys reads as many records as the set has
        // keys, those without keys at (0, 0).
        keyed.setInt("PointCount", 1000000000);
        set.setPropertySetValue("Curve0", keyed);
        loaded.loadFromPropertySet(set, "Curve0");
        // The set has 14 keys: Closed, PointCount and twelve coordinates. Two of the 14 records
        // have keys, and the other twelve are zeros, which the resize below removes before the
        // comparison.
        ASSERT_EQ(loaded.controlPoints.size(), 14u);
        EXPECT_EQ(loaded.controlPoints[13].handle2.x, 0.0f);
        loaded.controlPoints.resize(2);
        expectTwoPointCurve(loaded, true, false);
    }

    TEST(SxBezierCurve, UnreadableValuesLeaveAnEmptyCurve)
    {
        SxPropertySet set;
        set.setString("negative", curveBlock({ 258, 1, 0, -4 }, { 1, 2, 3, 4, 5, 6 }));
        set.setString("junk", "not memory-block text");
        // These are the first three bytes of 258 stored low byte first, so the block ends inside
        // its first integer.
        set.setString("truncated", juce::MemoryBlock("\x02\x01\x00", 3).toBase64Encoding());
        set.setString("keyedNegative", "<plist><dict><key>PointCount</key><string>-3</string></dict></plist>");
        for (const char* key : { "missing", "negative", "junk", "truncated", "keyedNegative" })
        {
            // The curve starts with two points, so every one of these values has to clear it.
            // Returning early with the old points still in place would fail.
            SxBezierCurve curve = anchorsAt({ { 1, 1 }, { 2, 2 } });
            curve.loadFromPropertySet(set, key);
            EXPECT_TRUE(curve.controlPoints.empty()) << key;
        }
    }
}
