/*
 * Checks the path from a mask or photo to coloured strokes: tracing outlines into Bezier curves,
 * cleaning them, cutting them into sections and sampling a colour at each section's middle.
 * Generated discs, bars and rings serve as input, and hand-made curves along a straight line give
 * path lengths that can be read off their x values. Several tests rebuild the expected result from
 * the lower-level functions and demand exact equality, which works because tracing and jittering
 * repeat for equal input. Others check limits, such as how far an anchor may move or which mask
 * values a window lets through.
 */
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/strokes/SxMaskTracing.h"
#include "imaging/strokes/SxStrokeExtraction.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // Draws two discs of unequal size. At 90 x 60 their centres are about 36 px apart and the
    // radii are 18 and 12, so they stay separate and trace to two curves.
    SxImageAlphaByte extractionTestDiscs(int width, int height, uint8_t inside, uint8_t outside)
    {
        SxImageAlphaByte mask(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const float a = std::hypot((float) x - width * 0.3f, (float) y - height * 0.5f);
                const float b = std::hypot((float) x - width * 0.7f, (float) y - height * 0.4f);
                mask.getRowPointer(y)[x] = a < height * 0.3f || b < height * 0.2f ? inside : outside;
            }
        return mask;
    }

    // White paper with dark bars and a dark ring: lines a sketch follows.
    SxImageRgbaBytes extractionTestPhoto(int width, int height)
    {
        SxImageRgbaBytes image(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const float r = std::hypot((float) x - width * 0.65f, (float) y - height * 0.5f);
                const bool dark = (x % 40 < 4 && x < width / 3) || std::fabs(r - height * 0.3f) < 2.5f
                               || (y % 30 < 3 && x > width / 3 && x < width / 2);
                const uint32_t grey = dark ? 30u : 235u;
                // Green varies with the column by up to 6 (235 + 6 still fits a byte), so a colour
                // sampled at the wrong x can show up in a comparison.
                image.setPixel(0xffu | grey << 8 | (grey + (uint32_t) (x % 7)) << 16 | grey << 24, x, y);
            }
        return image;
    }

    // Anchors lie on y = 10 and the handles 2 px off that line, so smoothing shows as a handle
    // moving to y = 10. For rising x values the path length is the last minus the first.
    SxBezierCurve extractionTestLine(std::initializer_list<float> xs)
    {
        SxBezierCurve curve;
        for (const float x : xs)
            curve.controlPoints.push_back({ SxPoint(x, 10.0f), SxPoint(x - 1.0f, 12.0f), SxPoint(x + 1.0f, 8.0f) });
        return curve;
    }

    // Floats are compared exactly because the tests expect untouched copies or a repeat of the
    // same calculation, not merely close curves.
    bool extractionTestSameCurve(const SxBezierCurve& a, const SxBezierCurve& b)
    {
        if (a.controlPoints.size() != b.controlPoints.size() || a.closed != b.closed)
            return false;
        for (size_t i = 0; i < a.controlPoints.size(); ++i)
            for (const auto member : { &SxBezierControlPoint::anchor, &SxBezierControlPoint::handle1,
                                       &SxBezierControlPoint::handle2 })
            {
                const SxPoint& p = a.controlPoints[i].*member;
                const SxPoint& q = b.controlPoints[i].*member;
                if (p.x != q.x || p.y != q.y)
                    return false;
            }
        return true;
    }

    // Compares colours and points; opacity, diameter and style are left out, so a difference there
    // goes unnoticed.
    bool extractionTestSameStrokes(const SxStrokeList& a, const SxStrokeList& b)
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
}

TEST(SxStrokeExtraction, MaskWithNothingInsideAppendsNothing)
{
    const SxImageRgbaBytes photo = extractionTestPhoto(60, 40);
    // Both values, 75 and 10, are too low to count as inside for strokesFromMask, and both lie
    // below the window of 200 to 255 used next.
    const SxImageAlphaByte empty = extractionTestDiscs(60, 40, 75, 10);
    SxStrokeList strokes(2);
    strokesFromMask(photo, empty, strokes, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(strokes.size(), 2u);
    strokesFromMaskWindow(photo, empty, 200, 255, strokes);
    EXPECT_EQ(strokes.size(), 2u);
}

TEST(SxStrokeExtraction, CleaningAtZeroKeepsEveryCurveAsTraced)
{
    const SxImageAlphaByte mask = extractionTestDiscs(90, 60, 255, 0);
    std::vector<SxBezierCurve> traced;
    // These arguments must match the tracing inside strokesFromMask, since the strokes expected
    // further down are built from these curves.
    traceMaskToCurves(traced, mask, 5, fixedThresholdRule, 255);
    ASSERT_EQ(traced.size(), 2u);
    std::vector<SxBezierCurve> cleaned = traced;
    // Empty braces set the anchor distance, smoothing and minimum length to zero, which turns each
    // step off.
    cleanCurves(cleaned, {});
    ASSERT_EQ(cleaned.size(), traced.size());
    for (size_t i = 0; i < traced.size(); ++i)
        EXPECT_TRUE(extractionTestSameCurve(cleaned[i], traced[i])) << i;

    // The strokes are the 20 px sections of those curves, after what was there.
    const SxImageRgbaBytes photo = extractionTestPhoto(90, 60);
    // One default stroke stands in front in both lists, so the comparison also fails if
    // strokesFromMask clears what it was given.
    SxStrokeList expected(1);
    for (const SxBezierCurve& curve : traced)
    {
        std::vector<SxPointList> sections;
        curve.flattenIntoSections(sections, 20.0f, 5.0f);
        for (const SxPointList& section : sections)
            expected.emplace_back(section, middleSampleColour(photo, section, true), 1.0f);
    }
    SxStrokeList strokes(1);
    strokesFromMask(photo, mask, strokes, 0.0f, 0.0f, 0.0f);
    EXPECT_GT(strokes.size(), 5u);
    EXPECT_TRUE(extractionTestSameStrokes(strokes, expected));
}

TEST(SxStrokeExtraction, MinimumLengthDropsCurvesNoLongerThanIt)
{
    // The anchor paths measure 90, 101, 0 and 100 px. A limit of 100 keeps just the second,
    // because a curve of exactly the minimum length is dropped too.
    std::vector<SxBezierCurve> curves { extractionTestLine({ 0, 30, 60, 90 }), extractionTestLine({ 0, 30, 60, 101 }),
                                        extractionTestLine({ 5 }), extractionTestLine({ 0, 100 }) };
    EXPECT_EQ(anchorPathLength(curves[0]), 90.0f);
    EXPECT_EQ(anchorPathLength(curves[2]), 0.0f);
    cleanCurves(curves, { 0.0f, 0.0f, 100.0f });
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(anchorPathLength(curves[0]), 101.0f);
}

TEST(SxStrokeExtraction, CleaningStepsRunInTheirOrder)
{
    // Removing close anchors first shortens nothing here, smoothing moves
    // the inner handles only.
    std::vector<SxBezierCurve> curves { extractionTestLine({ 0, 2, 30, 60 }) };
    // The anchors at 0 and 2 are closer than 5 px, so one of them goes and three remain. The path
    // is then still longer than the 50 px minimum, which lets the curve survive the last step.
    cleanCurves(curves, { 5.0f, 1.0f, 50.0f });
    ASSERT_EQ(curves.size(), 1u);
    ASSERT_EQ(curves[0].controlPoints.size(), 3u);
    EXPECT_EQ(curves[0].controlPoints[1].anchor.x, 30.0f);
    // The handle began at y = 12; full smoothing brings it to the line through the neighbouring
    // anchors.
    EXPECT_EQ(curves[0].controlPoints[1].handle1.y, 10.0f) << "smoothed onto the chord";
}

TEST(SxStrokeExtraction, JitteredCopiesStayWithinTheirReach)
{
    // Anchor counts 5, 1 and 3 tell the groups apart.
    const std::vector<SxBezierCurve> curves { extractionTestLine({ 0, 40, 43, 90, 150 }), extractionTestLine({ 7 }),
                                              extractionTestLine({ 0, 2, 4 }) };
    const std::vector<SxBezierCurve> jittered = withJitteredCopies(curves);

    // Walks the flat result group by group: an original, then its copies, up to the next curve
    // with another anchor count.
    size_t at = 0;
    for (const SxBezierCurve& original : curves)
    {
        ASSERT_LT(at, jittered.size());
        EXPECT_TRUE(extractionTestSameCurve(jittered[at], original)) << "each curve comes first, unchanged";
        size_t copies = 0;
        const size_t n = original.controlPoints.size();
        // Neighbouring input curves need different anchor counts, otherwise this loop would take
        // the next original for another copy.
        for (++at; at < jittered.size() && jittered[at].controlPoints.size() == n; ++at, ++copies)
            for (size_t j = 0; j < n; ++j)
            {
                const SxPoint& moved = jittered[at].controlPoints[j].anchor;
                const SxPoint& from = original.controlPoints[j].anchor;
                // The reach shrinks with the distance to the anchor before
                // (already moved), to 2.5 x 0.125 within 3.75 px.
                float distance = 0.0f;
                // The first anchor has none before it and is measured to the original second one.
                // A curve with a single anchor keeps distance 0 and so gets the smallest reach.
                if (n >= 2)
                    distance = j == 0 ? pointDistance(from, original.controlPoints[1].anchor)
                                      : pointDistance(jittered[at].controlPoints[j - 1].anchor, from);
                // A distance of 40 px gives the full 2.5, 15 px gives 1.25, and anything up to
                // 3.75 px gives 0.3125. The small addition absorbs float rounding.
                const float reach = 2.5f * std::max(std::min(distance / 30.0f, 1.0f), 0.125f) + 1.0e-4f;
                EXPECT_LE(reach, 2.5001f);
                if (distance <= 3.75f)
                {
                    EXPECT_LE(reach, 0.3126f);
                }
                EXPECT_LE(std::fabs(moved.x - from.x), reach) << n << " " << j;
                EXPECT_LE(std::fabs(moved.y - from.y), reach) << n << " " << j;
                // Jitter moves the anchors alone; the handles keep their absolute positions
                // instead of travelling along.
                EXPECT_EQ(jittered[at].controlPoints[j].handle1.x, original.controlPoints[j].handle1.x);
                EXPECT_EQ(jittered[at].controlPoints[j].handle2.y, original.controlPoints[j].handle2.y);
            }
        EXPECT_GE(copies, 1u) << n;
        EXPECT_LE(copies, 10u) << n;
    }
    // Reaching the end shows that each returned curve belonged to a group, with no extra ones left
    // over.
    EXPECT_EQ(at, jittered.size());
    // The second call must not continue a random sequence begun by the first, or the copies would
    // differ.
    const std::vector<SxBezierCurve> again = withJitteredCopies(curves);
    ASSERT_EQ(again.size(), jittered.size());
    for (size_t i = 0; i < again.size(); ++i)
        EXPECT_TRUE(extractionTestSameCurve(again[i], jittered[i])) << "seeded: " << i;
}

TEST(SxStrokeExtraction, SketchTracersAreRepeatableAndColourFromThePhoto)
{
    const SxImageRgbaBytes photo = extractionTestPhoto(160, 100);
    SxStrokeList jittered, again, layered;
    jitteredSketchStrokes(photo, jittered, 0.0f, 0.0f, 0.0f);
    jitteredSketchStrokes(photo, again, 0.0f, 0.0f, 0.0f);
    EXPECT_GT(jittered.size(), 0u);
    EXPECT_TRUE(extractionTestSameStrokes(jittered, again));

    layeredSketchStrokes(photo, layered, 6.0f, 1.0f, 0.3f, 10.0f);
    EXPECT_GT(layered.size(), 0u);
    for (const SxStroke& stroke : layered)
    {
        EXPECT_EQ(stroke.opacity, 1.0f);
        // The colour has to be sampled at the middle of the stroke's final points; taking it
        // before the points change could give another pixel.
        EXPECT_EQ(stroke.colour, middleSampleColour(photo, stroke.points, false));
    }
}

TEST(SxStrokeExtraction, ShortCurvesGiveNoMaskStroke)
{
    // A 4 x 4 square outlines 16 px of arc: no 20 px section.
    SxImageAlphaByte mask(30, 30);
    for (int y = 10; y < 14; ++y)
        for (int x = 10; x < 14; ++x)
            mask.getRowPointer(y)[x] = 255;
    const SxImageRgbaBytes photo = extractionTestPhoto(30, 30);
    SxStrokeList strokes;
    strokesFromMask(photo, mask, strokes, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(strokes.empty());
}

TEST(SxStrokeExtraction, MiddleSampleOutsideTheImage)
{
    SxImageRgbaBytes photo(10, 10);
    // The neighbours of the middle point lie on this fill colour, so reading the first or last
    // point gives a different result from the marked pixel.
    photo.fill(0x804020ffu);
    photo.setPixel(0x11223344u, 0, 3);
    const SxPointList points { SxPoint(1, 1), SxPoint(-5.5f, 3.2f), SxPoint(2, 2) };
    EXPECT_EQ(middleSampleColour(photo, points, false), 0u) << "transparent black from a sketch";
    // The middle point (-5.5, 3.2) is clamped to column 0 and truncated to row 3, where the marked
    // pixel is.
    EXPECT_EQ(middleSampleColour(photo, points, true), 0x11223344u) << "the nearest edge pixel from a mask";

    // Mask strokes past the photo's edges take its edge pixels.
    const SxImageAlphaByte mask = extractionTestDiscs(40, 40, 255, 0);
    SxStrokeList strokes;
    strokesFromMask(photo, mask, strokes, 0.0f, 0.0f, 0.0f);
    ASSERT_FALSE(strokes.empty());
    for (const SxStroke& stroke : strokes)
        EXPECT_NE(stroke.colour, 0u);
}

TEST(SxStrokeExtraction, WindowTracesOnlyTheValuesInside)
{
    // The discs are darker than their surroundings here, so a plain threshold from below would
    // select the background. The window 90 to 110 picks the discs, and 0 to 50 matches neither
    // value.
    const SxImageAlphaByte mask = extractionTestDiscs(90, 60, 100, 200);
    const SxImageRgbaBytes photo = extractionTestPhoto(90, 60);
    SxStrokeList inside, outside;
    strokesFromMaskWindow(photo, mask, 90, 110, inside);
    strokesFromMaskWindow(photo, mask, 0, 50, outside);
    EXPECT_GT(inside.size(), 5u);
    EXPECT_TRUE(outside.empty());
    for (const SxStroke& stroke : inside)
        for (const SxPoint& p : stroke.points)
        {
            EXPECT_GE(p.x, 0.0f);
            EXPECT_LE(p.x, 90.0f);
        }
}
