/*
 * Checks the path from a grey mask or photo to brush strokes built of straight segments.
 * findLineSegments() takes segments from the bright parts of a mask, linkSegmentChains() joins
 * those that continue one another, and strokesFromLinkedSegments() turns segments into coloured
 * strokes. The two front ends are run on a drawn photo from start to finish. Results must repeat
 * exactly for equal arguments, and unusable sizes must give empty lists. The last test compares
 * the linking with a plain scan written out in the test.
 */
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/strokes/SxLinkedSegments.h"
#include "imaging/strokes/SxPencilBrush.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{
    // Fills the pixels as one run of width * height bytes, which relies on rows that follow each
    // other without gaps.
    SxImageAlphaByte linkedTestMask(int width, int height, uint8_t value)
    {
        SxImageAlphaByte mask(width, height);
        std::fill_n(mask.pixels, (size_t) width * height, value);
        return mask;
    }

    // Right and bottom are included, and nothing is clipped, so the box must lie inside the mask.
    void linkedTestFill(SxImageAlphaByte& mask, int left, int top, int right, int bottom, uint8_t value)
    {
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                mask.getRowPointer(y)[x] = value;
    }

    // The colour encodes the position, x in bits 8 to 15 and y in bits 16 to 23, so a stroke's
    // colour tells where it was sampled. Pixel (3, 4) is 0x000403ff; the pattern repeats after 256
    // pixels.
    SxImageRgbaBytes linkedTestPhoto(int width, int height)
    {
        SxImageRgbaBytes image(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(0xffu | (uint32_t) (x % 256) << 8 | (uint32_t) (y % 256) << 16, x, y);
        return image;
    }

    // Compares colours and point positions exactly, and strokes in list order. Diameter, softness,
    // opacity and point weights are left out, so tests that care about them check them separately.
    bool linkedTestSameStrokes(const SxStrokeList& a, const SxStrokeList& b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
        {
            if (a[i].colour != b[i].colour || a[i].points.size() != b[i].points.size())
                return false;
            for (size_t j = 0; j < a[i].points.size(); ++j)
                if (a[i].points[j].x != b[i].points[j].x || a[i].points[j].y != b[i].points[j].y)
                    return false;
        }
        return true;
    }

    // Vertical segments 12 px long, 20 px apart: none continues another.
    std::vector<SxSegment> linkedTestLoneSegments(int count)
    {
        // From the end at (5, 17) the next start at (25, 5) is 20 px across and 12 px up, and the
        // segment's own start is 12 px away. Both are well beyond the 5 px within which chains
        // link.
        std::vector<SxSegment> segments;
        for (int i = 0; i < count; ++i)
            segments.emplace_back(SxPoint(5.0f + 20.0f * (float) i, 5.0f), SxPoint(5.0f + 20.0f * (float) i, 17.0f));
        return segments;
    }
}

TEST(SxLinkedSegments, LineTestWalksEveryPixelFromEndToEnd)
{
    SxImageAlphaByte mask = linkedTestMask(20, 10, 150);
    // A single dim pixel in a mask of 150 decides the cases: a line fails at threshold 100 if it
    // touches (12, 7), even as its last or only pixel. The line from (4, 9) to (13, 6) passes just
    // above it. Fractional ends are cut to whole pixels, and a line that runs off the 20 px wide
    // mask fails as well.
    mask.getRowPointer(7)[12] = 99;
    struct Case
    {
        SxPoint from, to;
        bool above;
    };
    for (const Case& c : { Case { { 0, 2 }, { 19, 2 }, true }, Case { { 2.9f, 0.5f }, { 2.1f, 9.9f }, true },
                           Case { { 5, 7 }, { 15, 7 }, false }, Case { { 12, 0 }, { 12, 7 }, false },
                           Case { { 12, 7 }, { 12, 7 }, false }, Case { { 0, 0 }, { 19, 9 }, true },
                           Case { { 15, 5 }, { 25, 5 }, false }, Case { { 4, 9 }, { 13, 6 }, true } })
        EXPECT_EQ(isLineAboveThreshold(c.from, c.to, 100, mask), c.above)
            << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y;
    // The dim pixel holds exactly 99, so a value equal to the threshold still passes.
    EXPECT_TRUE(isLineAboveThreshold({ 5, 7 }, { 15, 7 }, 99, mask));
}

TEST(SxLinkedSegments, NothingAboveHundredGivesNothing)
{
    // A mask of exactly 100 must give nothing, since the segment finder wants values above 100.
    const SxImageAlphaByte mask = linkedTestMask(80, 60, 100);
    std::vector<SxSegment> segments;
    findLineSegments(mask, segments, 5, 50, 4, 1);
    EXPECT_TRUE(segments.empty());

    SxStrokeList strokes;
    strokesFromLinkedSegments(linkedTestPhoto(80, 60), segments, strokes, 100, 1, 4.0f);
    EXPECT_TRUE(strokes.empty());
}

TEST(SxLinkedSegments, SegmentsOnALongBarStayInTheirWindowAndNeverStartOnCoveredPixels)
{
    SxImageAlphaByte mask = linkedTestMask(400, 24, 0);
    // The bar is 4 px high and spans the full width, far longer than one segment can reach, so it
    // has to be covered by several.
    linkedTestFill(mask, 0, 9, 399, 12, 255);
    std::vector<SxSegment> segments;
    findLineSegments(mask, segments, 5, 50, 4, 1);
    ASSERT_GT(segments.size(), 8u);

    // Replays the segments in the order they were found. Each start is tested before its own line
    // is plotted, so only the lines of earlier segments can make it fail.
    SxImageAlphaByte covered = linkedTestMask(400, 24, 0);
    int furthest = 0;
    for (const SxSegment& s : segments)
    {
        EXPECT_EQ(covered.getValue((int) s.mPt1.x, (int) s.mPt1.y), 0) << s.mPt1.x << ", " << s.mPt1.y;
        const int dx = (int) std::fabs(s.mPt2.x - s.mPt1.x), dy = (int) std::fabs(s.mPt2.y - s.mPt1.y);
        EXPECT_LE(dx, 34);
        EXPECT_LE(dy, 34);
        // A segment must extend more than 3 px in at least one direction.
        EXPECT_TRUE(dx > 3 || dy > 3);
        // The line test accepts a value equal to its threshold, so 101 here stands for the
        // finder's rule of more than 100.
        EXPECT_TRUE(isLineAboveThreshold(s.mPt1, s.mPt2, 101, mask));
        furthest = std::max(furthest, dx);
        plotMaskLine(covered, s.mPt1, s.mPt2, 255);
    }
    // Reaching exactly 34 shows that the window is used in full; the upper limit alone would also
    // hold for segments that are too short.
    EXPECT_EQ(furthest, 34);
}

TEST(SxLinkedSegments, SmallRegionsGiveNoSegment)
{
    SxImageAlphaByte mask = linkedTestMask(40, 40, 0);
    linkedTestFill(mask, 8, 8, 11, 11, 255);   // reaches 3 px from the seed at (8, 8)
    std::vector<SxSegment> segments;
    findLineSegments(mask, segments, 5, 50, 4, 1);
    EXPECT_TRUE(segments.empty());

    // A negative or NaN value is tried in each of the three float arguments in turn. The bar
    // across rows 20 to 22 gives the finder something to trace, so that the empty list is due to
    // the argument.
    for (const float bad : { -1.0f, std::nanf("") })
    {
        linkedTestFill(mask, 0, 20, 39, 22, 255);
        findLineSegments(mask, segments, 5, bad, 4, 1);
        findLineSegments(mask, segments, bad, 50, 4, 1);
        findLineSegments(mask, segments, 5, 50, bad, 1);
        EXPECT_TRUE(segments.empty()) << bad;
    }
}

TEST(SxLinkedSegments, DensitySetsHowOftenAChainStarts)
{
    const std::vector<SxSegment> segments = linkedTestLoneSegments(60);
    // Wide enough for the last segment, which sits at x = 5 + 20 * 59 = 1185, because colours are
    // read at the segment ends.
    const SxImageRgbaBytes photo = linkedTestPhoto(1300, 30);
    // The step is the distance in the segment list between two chain starts. The diameter defaults
    // to a usable 4, so only the cases that name one test its refusal.
    struct Case
    {
        int density;
        size_t step;
        float diameter = 4.0f;
    };
    // Step 0: nothing is made.
    for (const Case c : { Case { 100, 6 }, Case { 1000, 1 }, Case { 5000, 1 }, Case { 50, 13 }, Case { 0, 0 },
                          Case { -20, 0 }, Case { 1000, 0, -1.0f }, Case { 1000, 0, -0.001f },
                          Case { 1000, 0, std::nanf("") }, Case { 1000, 0, INFINITY } })
    {
        SxStrokeList strokes;
        strokesFromLinkedSegments(photo, segments, strokes, c.density, 3, c.diameter);
        if (c.step == 0)
        {
            EXPECT_TRUE(strokes.empty()) << c.density << ", diameter " << c.diameter;
            continue;
        }
        // The count rounds up because a chain starts at segment 0: 60 segments with step 13 start
        // at 0, 13, 26, 39 and 52, which is (60 + 12) / 13 = 5 strokes.
        ASSERT_EQ(strokes.size(), (segments.size() + c.step - 1) / c.step) << c.density;
        for (size_t i = 0; i < strokes.size(); ++i)
        {
            const SxSegment& s = segments[i * c.step];
            ASSERT_EQ(strokes[i].points.size(), 2u);
            EXPECT_EQ(strokes[i].points[0].x, s.mPt1.x);
            EXPECT_EQ(strokes[i].points[1].y, s.mPt2.y);
            // The colour is taken under the segment's second point, not its first.
            EXPECT_EQ(strokes[i].colour, photo.getPixel((int) s.mPt2.x, (int) s.mPt2.y));
            EXPECT_EQ(strokes[i].diameter, 4.0f);
            EXPECT_EQ(strokes[i].softness, 1.0f);
            EXPECT_EQ(strokes[i].opacity, 1.0f);
        }
    }
}

TEST(SxLinkedSegments, LoneSegmentsLongerThanTenBecomeTwoPointStrokes)
{
    const SxImageRgbaBytes photo = linkedTestPhoto(40, 40);
    // The two lengths sit on either side of the limit: exactly 10 px gives no stroke, 11 px gives
    // one.
    for (const auto& [length, strokeCount] : { std::pair { 10.0f, 0u }, std::pair { 11.0f, 1u } })
    {
        SxStrokeList strokes;
        strokesFromLinkedSegments(photo, { SxSegment(SxPoint(3, 3), SxPoint(3, 3 + length)) }, strokes, 1000, 0,
                                  2.0f);
        EXPECT_EQ(strokes.size(), strokeCount) << length;
    }
}

TEST(SxLinkedSegments, LinkedChainsAreJitteredRepeatablyIntoFiveParts)
{
    // Three collinear segments, each starting 2 px after the one before ends.
    const std::vector<SxSegment> chain { SxSegment(SxPoint(10, 10), SxPoint(10, 20)),
                                         SxSegment(SxPoint(10, 22), SxPoint(10, 32)),
                                         SxSegment(SxPoint(10, 34), SxPoint(10, 44)),
                                         SxSegment(SxPoint(30, 10), SxPoint(31, 30)) };
    // The fourth segment of the chain list lies 20 px to the side, out of linking range, so the
    // first chain has the points y = 10, 20, 32 and 44.
    const SxImageRgbaBytes photo = linkedTestPhoto(60, 60);
    SxStrokeList first, second, other;
    // Equal seeds must give equal strokes and a different seed different ones, so the jitter has
    // to come from the argument and not from state kept between calls.
    strokesFromLinkedSegments(photo, chain, first, 1000, 9, 3.0f);
    strokesFromLinkedSegments(photo, chain, second, 1000, 9, 3.0f);
    strokesFromLinkedSegments(photo, chain, other, 1000, 10, 3.0f);
    EXPECT_TRUE(linkedTestSameStrokes(first, second));
    EXPECT_FALSE(linkedTestSameStrokes(first, other));

    // The first chain is cut into five parts that share their joints.
    ASSERT_GE(first.size(), 5u);
    for (size_t i = 1; i < 5; ++i)
    {
        EXPECT_EQ(first[i].points.front().x, first[i - 1].points.back().x) << i;
        EXPECT_EQ(first[i].points.front().y, first[i - 1].points.back().y) << i;
    }
    // Jitter moves the ends too, so they are only expected within 2.5 px of the chain's true ends
    // at y = 10 and y = 44.
    EXPECT_NEAR(first[0].points.front().y, 10.0f, 2.5f);
    EXPECT_NEAR(first[4].points.back().y, 44.0f, 2.5f);
}

TEST(SxLinkedSegments, FrontEndsFindStrokesOnAPhotoRepeatAndRefuseUnusableBrushes)
{
    // A light photo with a dark upright bar in columns 21 to 24, a level bar in rows 61 to 63 and
    // a ring of radius 30 around (100, 50), so both straight and curved lines are present.
    SxImageRgbaBytes photo(160, 120);
    photo.fill(0xf0f0f0ffu);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            if ((x > 20 && x < 25) || (y > 60 && y < 64) || std::fabs(std::hypot(x - 100.0f, y - 50.0f) - 30.0f) < 2.0f)
                photo.setPixel(0x202020ffu, x, y);
    const SxPencilBrush brush(5.0f, 1.0f, 1.0f);
    SxStrokeList sketch, sketchAgain, edges, edgesAgain;
    sketchSegmentStrokes(photo, sketch, 100, 4, 10.0f, brush);
    sketchSegmentStrokes(photo, sketchAgain, 100, 4, 10.0f, brush);
    edgeSegmentStrokes(photo, edges, 100, 4, brush, 0.5f);
    edgeSegmentStrokes(photo, edgesAgain, 100, 4, brush, 0.5f);
    // Without these two checks the repeat comparisons below would also pass on empty lists.
    EXPECT_GT(sketch.size(), 0u);
    EXPECT_GT(edges.size(), 0u);
    EXPECT_TRUE(linkedTestSameStrokes(sketch, sketchAgain));
    EXPECT_TRUE(linkedTestSameStrokes(edges, edgesAgain));
    for (const SxStroke& stroke : edges)
        EXPECT_EQ(stroke.diameter, 5.0f);

    // The photo is the one that gave strokes above, so the empty results come from the brush
    // diameter alone.
    for (const float refused : { -5.0f, std::nanf(""), INFINITY })
    {
        const SxPencilBrush refusedBrush(refused, 1.0f, 1.0f);
        SxStrokeList fromSketch, fromEdges;
        sketchSegmentStrokes(photo, fromSketch, 100, 4, 10.0f, refusedBrush);
        edgeSegmentStrokes(photo, fromEdges, 100, 4, refusedBrush, 0.5f);
        EXPECT_TRUE(fromSketch.empty()) << refused;
        EXPECT_TRUE(fromEdges.empty()) << refused;
    }
}

TEST(SxLinkedSegments, ChainsLinkAsAScanOfTheWholeListWould)
{
    // Many short segments on a small area, so that chains link, skip and
    // come back round in the second pass.
    std::vector<SxSegment> segments;
    // A fixed start value gives the same segments on each run. The unsigned arithmetic wraps at 32
    // bits, and the shift drops the lowest bits, which repeat after short periods in this kind of
    // generator.
    uint32_t state = 12345;
    auto next = [&state](int range)
    {
        state = state * 1664525u + 1013904223u;
        return (float) ((state >> 8) % (uint32_t) range);
    };
    for (int i = 0; i < 600; ++i)
    {
        const SxPoint from(next(60), next(60));
        // The offsets run from -1 to 5 across and from 0 to 8 down. Segments therefore stay short
        // and never point upwards, which keeps their angles close enough for many links.
        segments.emplace_back(from, SxPoint(from.x + next(7) - 1.0f, from.y + next(9)));
    }

    // The x difference comes first, so the angle is measured from the downward direction: straight
    // down is 0 and right is pi / 2. With no segment pointing upwards, angles stay within pi / 2
    // of 0 and their difference needs no wrapping.
    auto angleOf = [](const SxSegment& s) { return std::atan2(s.mPt2.x - s.mPt1.x, s.mPt2.y - s.mPt1.y); };
    for (const int density : { 100, 700 })
    {
        const std::vector<SxPointList> chains = linkSegmentChains(segments, density);
        // Density 100 starts a chain at every sixth segment, 100 chains in all, and 700 at every
        // segment, 600 chains.
        const size_t step = density == 100 ? 6 : 1;
        ASSERT_EQ(chains.size(), (segments.size() + step - 1) / step);
        size_t linkedChains = 0;
        for (size_t c = 0; c < chains.size(); ++c)
        {
            const SxSegment& start = segments[c * step];
            SxPointList expected { start.mPt1, start.mPt2 };
            SxPoint end = start.mPt2;
            float angle = angleOf(start);
            // The end and angle move on with each link, so later segments in the same pass are
            // measured against the new end. The second pass picks up segments that stand earlier
            // in the list than the one that leads to them. Nothing is marked as used, so a segment
            // can join more than once. The angle limit of 0.875 is about 50 degrees.
            for (int pass = 0; pass < 2; ++pass)
                for (const SxSegment& t : segments)
                    if (std::fabs(end.x - t.mPt1.x) < 8.75f && std::fabs(end.y - t.mPt1.y) < 8.75f
                        && pointDistance(end, t.mPt1) < 5.0f && std::fabs(angle - angleOf(t)) < 0.875f)
                    {
                        expected.push_back(t.mPt2);
                        end = t.mPt2;
                        angle = angleOf(t);
                    }
            ASSERT_EQ(chains[c].size(), expected.size()) << density << " " << c;
            for (size_t j = 0; j < expected.size(); ++j)
            {
                EXPECT_EQ(chains[c][j].x, expected[j].x);
                EXPECT_EQ(chains[c][j].y, expected[j].y);
            }
            linkedChains += expected.size() > 2;
        }
        // More than half of the chains must have linked at least once, or the comparison would
        // mostly cover bare two-point chains.
        EXPECT_GT(linkedChains, chains.size() / 2) << density;
    }
}
