/*
 * Runs the pencil sketch functions on a generated photo and compares pixels or stroke lists with
 * what they should leave behind. The photo has both hard edges and a flat background, so strokes
 * can be found in it at each size the tests use. One test repeats the edge search by hand at
 * working size and checks that fittedEdgeSegmentStrokes gives the same strokes, scaled back to the
 * photo. The others check colour, painting in place, paper texture and refused settings by
 * comparing whole images byte by byte or by the share of bytes that differ.
 */
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxResampling.h"
#include "imaging/strokes/SxLinkedSegments.h"
#include "imaging/strokes/SxPencilBrush.h"
#include "imaging/strokes/SxPencilSketches.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{
    // The low byte is alpha, so the OR makes the colour opaque: 0xff403830 becomes 0xff4038ff.
    constexpr uint32_t sketchTestGraphite = 0xff403830u | 0xffu;

    // Pale paper with dark bars, a ring and a soft gradient.
    SxImageRgbaBytes sketchTestPhoto(int width, int height)
    {
        SxImageRgbaBytes image(width, height);
        // Pattern widths scale with the longer side, so a 200 px photo has unit 1 and a 3000 px
        // one unit 15, with bars 45 px wide every 450 px.
        const float unit = (float) std::max(width, height) / 200.0f;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const float r = std::hypot((float) x - width * 0.6f, (float) y - height * 0.5f);
                const bool dark = ((int) ((float) x / unit) % 30 < 3 && x < width / 3)
                               || std::fabs(r - height * 0.3f) < 2.0f * unit;
                // The integer gradient runs from 200 at the top to at most 239 at the bottom. Even
                // the dark value 40 leaves 20 after the subtraction below, so blue can't wrap
                // around.
                const uint32_t grey = dark ? 40u : (uint32_t) (200 + (y * 40) / height);
                // Blue is 20 lower than red and green, which makes the photo's own colour
                // distinguishable from a neutral grey.
                image.setPixel(0xffu | grey << 8 | grey << 16 | (grey - 20u) << 24, x, y);
            }
        return image;
    }

    bool sketchTestSame(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
    {
        // The sizes are compared first because memcmp takes its length from the first image alone;
        // it also relies on rows following each other without padding.
        return a.width == b.width && a.height == b.height
            && std::memcmp(a.pixels, b.pixels, (size_t) a.width * (size_t) a.height * 4) == 0;
    }

    // The share of channel bytes that differ by more than the tolerance.
    double sketchTestShareApart(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, int tolerance)
    {
        // Both images must have the size of the first, and that size must not be zero, or the
        // division below has no meaning. Alpha bytes count as well.
        const size_t count = (size_t) a.width * (size_t) a.height * 4;
        size_t apart = 0;
        for (size_t i = 0; i < count; ++i)
            apart += std::abs((int) a.pixels[i] - (int) b.pixels[i]) > tolerance;
        return (double) apart / (double) count;
    }
}

TEST(SxPencilSketches, EdgeWorkingImageHas1501OnItsLongerSide)
{
    struct Case
    {
        int width, height, workingWidth, workingHeight;
    };
    // The longer side becomes 1500 and the shorter one follows in proportion, then each gains 1:
    // 2000 * 1500 / 3000 + 1 = 1001. Small photos are enlarged, and a zero side leaves 0 x 5
    // unscaled except for the added 1.
    for (const Case c : { Case { 3000, 2000, 1501, 1001 }, Case { 2000, 3000, 1001, 1501 },
                          Case { 100, 100, 1501, 1501 }, Case { 0, 5, 1, 6 } })
    {
        const SxEdgeWorkingSize size = edgeSketchWorkingSize(c.width, c.height);
        EXPECT_EQ(size.width, c.workingWidth) << c.width << " x " << c.height;
        EXPECT_EQ(size.height, c.workingHeight) << c.width << " x " << c.height;
    }
}

TEST(SxPencilSketches, EdgeStrokesAreFoundAtWorkingSizeAndReturnedInPhotoCoordinates)
{
    const SxImageRgbaBytes photo = sketchTestPhoto(3000, 2000);
    // The list starts with one default stroke, so the search has to append, and the comparison
    // below begins at index 1.
    SxStrokeList strokes(1);
    fittedEdgeSegmentStrokes(photo, strokes, 100, 7, 6.6f, sketchTestGraphite, 0.4f);
    ASSERT_GT(strokes.size(), 20u);

    SxImageRgbaBytes working(1501, 1001);
    // This has to repeat the reduction to 1500 x 1000 inside the 1501 x 1001 image; another
    // scaling would give other pixels and so other segments.
    working.drawScaled(photo, SxRect::forImage(3000, 2000), SxRect(0, 0, 1500, 1000), SxRgbaResample::bilinear);
    // The diameter 6.6 asked for above is expected to act as the whole number 6.
    const SxPencilBrush brush(6.0f, 1.0f, 1.0f);
    SxStrokeList expected(1);
    edgeSegmentStrokes(working, expected, 100, 7, brush, 0.4f);
    // The loop indexes both lists, so a difference in length has to stop the test here.
    ASSERT_EQ(strokes.size(), expected.size());

    float furthest = 0.0f;
    for (size_t i = 1; i < strokes.size(); ++i)
    {
        EXPECT_EQ(strokes[i].colour, sketchTestGraphite);
        EXPECT_FLOAT_EQ(strokes[i].diameter, 6.0f * 3000.0f / 1501.0f);
        ASSERT_EQ(strokes[i].points.size(), expected[i].points.size());
        for (size_t j = 0; j < strokes[i].points.size(); ++j)
        {
            // Each axis has its own factor from the full working size, 3000 / 1501 across and 2000
            // / 1001 down, which differ slightly.
            EXPECT_FLOAT_EQ(strokes[i].points[j].x, expected[i].points[j].x * 3000.0f / 1501.0f);
            EXPECT_FLOAT_EQ(strokes[i].points[j].y, expected[i].points[j].y * 2000.0f / 1001.0f);
            furthest = std::max(furthest, strokes[i].points[j].x);
        }
    }
    EXPECT_GT(furthest, 1600.0f) << "the strokes reach past the working image's width";
}

TEST(SxPencilSketches, EdgeSketchPaintsInTheGivenColour)
{
    const SxImageRgbaBytes photo = sketchTestPhoto(300, 200);
    SxImageRgbaBytes destination(300, 200);
    destination.fill(0xffffffffu);
    pencilEdgeSketch(destination, photo, 200, 3, 3.0f, {}, 0x000000ffu, 0.5f);
    int dark = 0;
    for (int i = 0; i < 300 * 200; ++i)
    {
        const uint8_t* p = destination.pixels + i * 4;
        EXPECT_EQ(p[0], 255);
        // The tinted photo would upset this equality if its colours reached the destination, since
        // its blue is lower than its red.
        EXPECT_TRUE(p[1] == p[2] && p[2] == p[3]) << "black over white stays grey";
        dark += p[1] < 128;
    }
    EXPECT_GT(dark, 100);
}

TEST(SxPencilSketches, SourceEqualToTheDestinationSketchesLikeASeparateCopy)
{
    // The stroke order is drawn afresh on every call, so results agree up to
    // where crossing strokes overlap in another order.
    const SxImageRgbaBytes photo = sketchTestPhoto(240, 160);
    const SxPencilTexture none;
    // Both destinations start as the photo, so the calls differ only in whether the source is the
    // image being painted. Reading pixels that strokes have already changed would pull the results
    // apart.
    SxImageRgbaBytes separate(photo), inPlace(photo);
    pencilSegmentSketch(separate, photo, 100, 5, 3.0f, none);
    pencilSegmentSketch(inPlace, inPlace, 100, 5, 3.0f, none);
    EXPECT_FALSE(sketchTestSame(separate, photo));
    // At 240 x 160 there are 153600 channel bytes, so fewer than 1536 may differ by more than 8.
    EXPECT_LT(sketchTestShareApart(separate, inPlace, 8), 0.01);

    SxImageRgbaBytes patternSeparate(photo), patternInPlace(photo);
    pencilPatternSketch(patternSeparate, photo, 300, 5, 10.0f, 0.5f, 3.0f, 30.0f, none);
    pencilPatternSketch(patternInPlace, patternInPlace, 300, 5, 10.0f, 0.5f, 3.0f, 30.0f, none);
    EXPECT_FALSE(sketchTestSame(patternSeparate, photo));
    EXPECT_LT(sketchTestShareApart(patternSeparate, patternInPlace, 8), 0.02);

    SxImageRgbaBytes edgeSeparate(photo), edgeInPlace(photo);
    pencilEdgeSketch(edgeSeparate, photo, 100, 5, 3.0f, none, 0x204060ffu, 0.5f);
    pencilEdgeSketch(edgeInPlace, edgeInPlace, 100, 5, 3.0f, none, 0x204060ffu, 0.5f);
    EXPECT_LT(sketchTestShareApart(edgeSeparate, edgeInPlace, 8), 0.01);
}

TEST(SxPencilSketches, TextureAmountZeroLeavesThePhoto)
{
    const SxImageRgbaBytes photo = sketchTestPhoto(200, 140);
    // The 256 pixels hold each byte value once, so the paper has the full range of heights.
    SxImageAlphaByte paper(16, 16);
    for (int i = 0; i < 256; ++i)
        paper.pixels[i] = (uint8_t) i;
    SxImageRgbaBytes destination(photo);
    pencilSegmentSketch(destination, photo, 100, 1, 3.0f, { 0.0f, &paper, 1.0f });
    EXPECT_TRUE(sketchTestSame(destination, photo));
    // The same call with amount 1 must change the image, which shows that the zero amount, not a
    // lack of strokes, kept the photo above.
    pencilSegmentSketch(destination, photo, 100, 1, 3.0f, { 1.0f, &paper, 1.0f });
    EXPECT_FALSE(sketchTestSame(destination, photo));
}

TEST(SxPencilSketches, RefusedSettingsPaintNothing)
{
    const SxImageRgbaBytes photo = sketchTestPhoto(120, 90);
    for (const float diameter : { -2.0f, std::numeric_limits<float>::quiet_NaN(),
                                  std::numeric_limits<float>::infinity() })
    {
        // One destination passes through the three painters, so a mark from any of them fails the
        // comparison.
        SxImageRgbaBytes destination(photo);
        pencilPatternSketch(destination, photo, 50, 1, 8.0f, 0.5f, diameter, 0.0f, {});
        pencilSegmentSketch(destination, photo, 100, 1, diameter, {});
        pencilEdgeSketch(destination, photo, 100, 1, diameter, {}, 0xff, 0.5f);
        EXPECT_TRUE(sketchTestSame(destination, photo)) << diameter;
    }
    SxImageRgbaBytes destination(photo);
    // Here the diameter is usable, and the third argument, -5 or 0, is what must stop the
    // painting.
    pencilPatternSketch(destination, photo, -5, 1, 8.0f, 0.5f, 3.0f, 0.0f, {});
    pencilSegmentSketch(destination, photo, 0, 1, 3.0f, {});
    EXPECT_TRUE(sketchTestSame(destination, photo));
}
