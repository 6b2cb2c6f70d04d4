/*
 * Draws, resizes, tiles and samples RGBA rasters and their one-byte mask twins, and compares the
 * bytes with results that can be worked out by hand or with a second raster drawn in another mode.
 * Sources come from a small seeded generator, so a failure repeats on the next run. Rectangles
 * name inclusive pixel corners: 0 to 99 spans 100 columns. A newly constructed raster counts as
 * all zero, and many checks compare with one to show that nothing was drawn. The tests share
 * helpers but no state.
 */
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxResampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace
{
    // Advances the caller's state by one linear congruential step, wrapping modulo 2^32, so one
    // seed gives one fixed sequence.
    uint32_t nextRandom(uint32_t& state)
    {
        state = state * 1664525u + 1013904223u;
        // Bit 0 of the state merely alternates, since multiplier and increment are both odd.
        // Callers keep just the low byte, so the weak low bits are shifted out first.
        return state >> 8;
    }

    // The seed is a copy, so filling two rasters of one size with the same seed gives the same
    // bytes. Alpha is random too, not opaque.
    void fillRandom(SxImageRgbaBytes& image, uint32_t seed)
    {
        for (size_t i = 0; i < (size_t) image.width * image.height * 4; ++i)
            image.pixels[i] = (uint8_t) nextRandom(seed);
    }

    void fillRandom(SxImageAlphaByte& mask, uint32_t seed)
    {
        for (size_t i = 0; i < (size_t) mask.width * mask.height; ++i)
            mask.pixels[i] = (uint8_t) nextRandom(seed);
    }

    uint32_t pixelOf(const SxImageRgbaBytes& image, int x, int y) { return image.getPixel(x, y); }

    // The extents are compared first and && stops there, so memcmp cannot run past the smaller
    // mask. A 10 x 4 and a 4 x 10 mask hold 40 bytes each and still differ.
    bool sameBytes(const SxImageAlphaByte& a, const SxImageAlphaByte& b)
    {
        return a.width == b.width && a.height == b.height
            && std::memcmp(a.pixels, b.pixels, (size_t) a.width * a.height) == 0;
    }
}

TEST(SxResampling, EqualExtentsCopyExactlyInEveryMode)
{
    // Modes 5, 7 and 50 draw nothing in a mask that is being scaled, as the next test shows, yet
    // here they have to copy. Equal extents must therefore win over the mode.
    const int modes[] = { 0, 1, 2, 3, 4, 5, 7, 50 };
    SxImageRgbaBytes source(100, 50);
    fillRandom(source, 7);
    SxImageAlphaByte maskSource(100, 50);
    fillRandom(maskSource, 8);

    for (int mode : modes)
    {
        SxImageRgbaBytes destination(130, 70);
        // Both extents are 99 by 49 (119 - 20 and 59 - 10), so this is a pure shift by 20 columns
        // and 10 rows.
        destination.drawScaled(source, { 0.0f, 0.0f, 99.0f, 49.0f }, { 20.0f, 10.0f, 119.0f, 59.0f },
                               SxRgbaResample(mode));
        SxImageAlphaByte maskDestination(130, 70);
        // Declared afresh for each mode because the mask version takes its rectangles by reference
        // and writes the truncated corners back into them.
        SxRect from { 0.0f, 0.0f, 99.0f, 49.0f }, into { 20.0f, 10.0f, 119.0f, 59.0f };
        maskDestination.drawScaled(maskSource, from, into, SxMaskResample(mode));

        for (int y = 0; y < 70; ++y)
            for (int x = 0; x < 130; ++x)
            {
                // Column 119 and row 59 belong to the target, as corners are inclusive. Whatever
                // lies outside must keep its initial zero.
                const bool inside = x >= 20 && x < 120 && y >= 10 && y < 60;
                ASSERT_EQ(pixelOf(destination, x, y), inside ? pixelOf(source, x - 20, y - 10) : 0u) << "mode " << mode;
                ASSERT_EQ(maskDestination.getValue(x, y), inside ? maskSource.getValue(x - 20, y - 10) : 0) << "mode " << mode;
            }
    }
}

TEST(SxResampling, ModeTablesOfRgbaAndMaskDrawing)
{
    SxImageRgbaBytes source(10, 8);
    fillRandom(source, 3);
    // 10 x 8 pixels go to 23 x 17, larger on both axes, which is the case where the automatic mode
    // must match bilinear.
    const SxRect from { 0.0f, 0.0f, 9.0f, 7.0f }, into { 0.0f, 0.0f, 22.0f, 16.0f };
    // Each call draws into a new raster, so a mode that draws nothing stays equal to a blank one
    // instead of showing an earlier result.
    auto drawRgba = [&](int mode)
    {
        auto image = std::make_unique<SxImageRgbaBytes>(23, 17);
        image->drawScaled(source, from, into, SxRgbaResample(mode));
        return image;
    };
    const auto bilinear = drawRgba(1);
    EXPECT_TRUE(drawRgba(2)->isEqualTo(*bilinear));
    EXPECT_TRUE(drawRgba(5)->isEqualTo(*bilinear));
    EXPECT_TRUE(drawRgba(4)->isEqualTo(*bilinear)) << "enlarging: automatic is bilinear";
    EXPECT_FALSE(drawRgba(0)->isEqualTo(*bilinear));
    EXPECT_TRUE(drawRgba(6)->isEqualTo(SxImageRgbaBytes(23, 17))) << "unknown modes draw nothing";
    EXPECT_TRUE(drawRgba(50)->isEqualTo(SxImageRgbaBytes(23, 17)));

    // Mask: 2 is bicubic (rings at a step edge), 5 and unknown modes draw nothing.
    SxImageAlphaByte edge(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            edge.getRowPointer(y)[x] = x < 4 ? 20 : 230;
    auto drawMask = [&](int mode)
    {
        auto mask = std::make_unique<SxImageAlphaByte>(30, 4);
        // 120 is 30 * 4, the whole mask. The marker 99 tells a mode that drew nothing from one
        // that wrote zeros.
        std::memset(mask->pixels, 99, 120);
        SxRect f { 0.0f, 0.0f, 7.0f, 3.0f }, t { 0.0f, 0.0f, 29.0f, 3.0f };
        mask->drawScaled(edge, f, t, SxMaskResample(mode));
        return mask;
    };
    const auto maskBicubic = drawMask(2), maskBilinear = drawMask(1);
    EXPECT_FALSE(sameBytes(*maskBicubic, *maskBilinear));
    for (int x = 0; x < 30; ++x)
    {
        uint8_t expected = 0;
        // Column x maps to x * 7 / 29, source extent over target extent, so column 29 lands
        // exactly on 7. The rows of the edge are identical, so sampling at y = 0 also serves for
        // row 1.
        edge.sample(&expected, (float) x * 7.0f / 29.0f, 0.0f, SxMaskSample::bicubic);
        EXPECT_EQ(maskBicubic->getValue(x, 1), expected) << x;
    }
    // A bilinear blend of 20 and 230 cannot fall below 20. A smaller value can only come from the
    // negative part of the cubic kernel.
    int belowLow = 0;
    for (int x = 0; x < 30; ++x)
        belowLow += maskBicubic->getValue(x, 0) < 20 ? 1 : 0;
    EXPECT_GT(belowLow, 0) << "bicubic undershoots beside the edge";
    for (int mode : { 5, 7, 50 })
        EXPECT_EQ(drawMask(mode)->getValue(10, 2), 99) << "mode " << mode;
}

// The width stays at 8 while the height grows from 4 to 10, so a rule that looked at heights would
// pick bilinear. Drawing treats the unchanged width as not enlarged and uses box, whereas resize
// answers bilinear for the same shape. The check against bilinear shows that the two modes really
// differ on this source; without it, matching box would prove little.
TEST(SxResampling, AutomaticModeDrawingLooksAtWidthsOnly)
{
    SxImageRgbaBytes source(8, 4);
    fillRandom(source, 11);
    const SxRect from { 0.0f, 0.0f, 7.0f, 3.0f }, taller { 0.0f, 0.0f, 7.0f, 9.0f };
    SxImageRgbaBytes automatic(8, 10), box(8, 10), bilinear(8, 10);
    automatic.drawScaled(source, from, taller, SxRgbaResample::automatic);
    box.drawScaled(source, from, taller, SxRgbaResample::box);
    bilinear.drawScaled(source, from, taller, SxRgbaResample::bilinear);
    EXPECT_TRUE(automatic.isEqualTo(box));
    EXPECT_FALSE(automatic.isEqualTo(bilinear));

    // Resizing decides by the widths before drawing: the same width is bilinear.
    SxImageRgbaBytes resized(source), resizedBilinear(source);
    ASSERT_TRUE(resized.resize(8, 10, SxRgbaResample::automatic));
    ASSERT_TRUE(resizedBilinear.resize(8, 10, SxRgbaResample::bilinear));
    EXPECT_TRUE(resized.isEqualTo(resizedBilinear));
}

TEST(SxResampling, ResizeHalvesByBoxMeansDoublesBilinearlyAndBlanksInMode50)
{
    SxImageRgbaBytes source(200, 100);
    fillRandom(source, 5);

    SxImageRgbaBytes half(source);
    // Resizing replaces the pixels and the extents, but the identifier has to survive it.
    const juce::String identifier = half.identifier;
    ASSERT_TRUE(half.resize(100, 50, SxRgbaResample::automatic));
    ASSERT_EQ(half.width, 100);
    ASSERT_EQ(half.height, 50);
    EXPECT_EQ(half.identifier, identifier);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            for (int c = 0; c < 4; ++c)
            {
                // Each channel is averaged on its own, alpha included, with no weighting of colour
                // by alpha. The division truncates: bytes 1, 2, 2, 2 sum to 7 and give 1, not 2.
                int sum = 0;
                for (int k = 0; k < 2; ++k)
                    for (int l = 0; l < 2; ++l)
                        sum += source.getRow(2 * y + k)[(2 * x + l) * 4 + c];
                ASSERT_EQ(half.getRow(y)[x * 4 + c], sum / 4) << x << ", " << y;
            }

    SxImageRgbaBytes doubled(source), doubledBilinear(source);
    ASSERT_TRUE(doubled.resize(400, 200, SxRgbaResample::automatic));
    ASSERT_TRUE(doubledBilinear.resize(400, 200, SxRgbaResample::bilinear));
    EXPECT_TRUE(doubled.isEqualTo(doubledBilinear));

    SxImageRgbaBytes blank(source);
    // The blank mode still succeeds and takes the new size; it is the old content that is dropped.
    ASSERT_TRUE(blank.resize(400, 200, SxRgbaResample::blank));
    EXPECT_TRUE(blank.isEqualTo(SxImageRgbaBytes(400, 200)));

    // A refused size leaves the raster as it was.
    SxImageRgbaBytes kept(source);
    EXPECT_FALSE(kept.resize(0, 10, SxRgbaResample::bilinear));
    EXPECT_FALSE(kept.resize(-5, 10, SxRgbaResample::bilinear));
    EXPECT_TRUE(kept.isEqualTo(source));

    // The mask twin halves by box means as well.
    SxImageAlphaByte mask(200, 100);
    fillRandom(mask, 6);
    SxImageAlphaByte maskHalf(mask);
    ASSERT_TRUE(maskHalf.resize(100, 50, SxMaskResample::automatic));
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
        {
            const int sum = mask.getValue(2 * x, 2 * y) + mask.getValue(2 * x + 1, 2 * y)
                          + mask.getValue(2 * x, 2 * y + 1) + mask.getValue(2 * x + 1, 2 * y + 1);
            ASSERT_EQ(maskHalf.getValue(x, y), sum / 4) << x << ", " << y;
        }
}

TEST(SxResampling, NearestDrawingGivesZeroBeyondTheSourceAndMaskRectsComeBackTruncated)
{
    SxImageRgbaBytes source(4, 4);
    fillRandom(source, 9);
    SxImageRgbaBytes destination(4, 4);
    // A non-zero fill, so the zeros expected below must have been written by the drawing and not
    // left over.
    destination.fill(0x12345678u);
    // Source rect twice the source: destination columns 2 and 3 read past it.
    destination.drawScaled(source, { 0.0f, 0.0f, 7.0f, 7.0f }, { 0.0f, 0.0f, 3.0f, 3.0f }, SxRgbaResample::nearest);
    // Target column 1 reads source column 2, while column 2 would already read column 4 of a
    // source that ends at 3. Only the upper left 2 x 2 pixels have something to show.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(destination.getPixel(x, y), x < 2 && y < 2 ? source.getPixel(2 * x, 2 * y) : 0u) << x << ", " << y;

    SxImageAlphaByte maskSource(8, 8), mask(8, 8);
    // Truncation is towards zero, not down: -1.5 becomes -1 and 6.99 becomes 6. The source pixels
    // do not matter here, only the rectangles handed back.
    SxRect from { 0.6f, 1.9f, 6.99f, 7.5f }, into { -1.5f, 2.2f, 3.7f, 5.1f };
    mask.drawScaled(maskSource, from, into, SxMaskResample::bilinear);
    EXPECT_EQ(from, SxRect(0.0f, 1.0f, 6.0f, 7.0f));
    EXPECT_EQ(into, SxRect(-1.0f, 2.0f, 3.0f, 5.0f));
}

TEST(SxResampling, ShrinkingAndFittingSizes)
{
    SxImageRgbaBytes photo(3000, 2000);
    // The rectangle spans 1500 pixels each way. The longer side sets the factor, 1500 / 3000 =
    // 0.5, and 2000 rows become 1000.
    ASSERT_TRUE(photo.shrinkToFit({ 0.0f, 0.0f, 1499.0f, 1499.0f }));
    EXPECT_EQ(photo.width, 1500);
    EXPECT_EQ(photo.height, 1000);

    SxImageRgbaBytes small(100, 50);
    ASSERT_TRUE(small.shrinkToFit({ 0.0f, 0.0f, 1499.0f, 1499.0f }));
    EXPECT_EQ(small.width, 100) << "never enlarges";
    EXPECT_EQ(small.height, 50);

    struct Case
    {
        int width, height;
        SxRect rect;
        int expectedWidth, expectedHeight;
    };
    // Here the larger of the two factors counts, so the result covers the rectangle and may stick
    // out on one side. 400 x 200 into 100 x 100 has factors 0.25 and 0.5; 0.5 gives 200 x 100.
    // With 40 x 30 both factors exceed 1 and the size stays.
    const Case intoRect[] = {
        { 400, 200, { 0.0f, 0.0f, 99.0f, 99.0f }, 200, 100 },   // landscape: by the height
        { 100, 300, { 0.0f, 0.0f, 49.0f, 49.0f }, 50, 150 },    // portrait: by the width
        { 40, 30, { 0.0f, 0.0f, 99.0f, 99.0f }, 40, 30 },       // already fits
    };
    for (const auto& c : intoRect)
    {
        SxImageRgbaBytes image(c.width, c.height);
        ASSERT_TRUE(image.shrinkIntoRect(c.rect));
        EXPECT_EQ(image.width, c.expectedWidth) << c.width << " x " << c.height;
        EXPECT_EQ(image.height, c.expectedHeight) << c.width << " x " << c.height;
    }
}

TEST(SxResampling, FitIntoRectCoversTheWholeNewRasterCentred)
{
    // Left half value A, right half B, opaque everywhere.
    SxImageRgbaBytes image(200, 50);
    // The left value is 0x000000ff and not 0, so a column left undrawn could be told from either
    // half.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 200; ++x)
            image.setPixel(x < 100 ? 0x000000ffu : 0xffffffffu, x, y);

    ASSERT_TRUE(image.fitIntoRect({ 0.0f, 0.0f, 99.0f, 49.0f }, SxRgbaResample::nearest));
    ASSERT_EQ(image.width, 100);
    ASSERT_EQ(image.height, 50);
    // The border between the halves, at column 100 of 200, must land at column 50 of 100; an
    // off-centre placement would move it.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(image.getPixel(x, y), x < 50 ? 0x000000ffu : 0xffffffffu) << x << ", " << y;

    SxImageRgbaBytes kept(20, 10);
    // A corner that is not a number and a right side left of the left side are both refused, and
    // the raster keeps its size.
    EXPECT_FALSE(kept.fitIntoRect({ 0.0f, 0.0f, std::nanf(""), 9.0f }, SxRgbaResample::bilinear));
    EXPECT_FALSE(kept.fitIntoRect({ 5.0f, 0.0f, 2.0f, 9.0f }, SxRgbaResample::bilinear));
    EXPECT_EQ(kept.width, 20);
}

TEST(SxResampling, PointSamplingClampsAndInterpolates)
{
    SxImageRgbaBytes image(6, 3);
    fillRandom(image, 21);
    uint8_t out[4];
    // Copies the four bytes into a word in the machine's own order, with no demand on the
    // alignment of the pointer.
    auto word = [](const uint8_t* p) { uint32_t v; std::memcpy(&v, p, 4); return v; };

    // Nearest cuts the fraction, so 3.9 reads column 3. Positions outside are clamped: -2 reads
    // column 0, and 5.7 in a raster six wide reads column 5. Row 2 is the last one, so bilinear
    // has no row below to blend with. A position that is not a number reads as 0.
    EXPECT_EQ(word(image.sample(out, 3.9f, 1.0f, SxRgbaSample::nearest)), image.getPixel(3, 1));
    EXPECT_EQ(word(image.sample(out, -2.0f, 1.0f, SxRgbaSample::nearest)), image.getPixel(0, 1));
    EXPECT_EQ(word(image.sample(out, 2.0f, 2.0f, SxRgbaSample::bilinear)), image.getPixel(2, 2));
    EXPECT_EQ(word(image.sample(out, 5.7f, 0.0f, SxRgbaSample::bilinear)), image.getPixel(5, 0));
    EXPECT_EQ(word(image.sample(out, std::nanf(""), 0.0f, SxRgbaSample::bilinear)), image.getPixel(0, 0));
    EXPECT_EQ(word(image.sample(out, 1.0f, 1.0f, SxRgbaSample::bicubic)), image.getPixel(1, 1)) << "bicubic at a pixel";
    EXPECT_EQ(word(image.sample(out, 1.0f, 1.0f, SxRgbaSample::smooth)), image.getPixel(1, 1))
        << "four-point at a pixel";

    // Bilinear half way between 0 and 255 truncates each step.
    SxImageRgbaBytes pair(2, 1);
    pair.setPixel(0x00000000u, 0, 0);
    pair.setPixel(0xffffffffu, 1, 0);
    // 255 * 0.5 = 127.5 is cut to 127, or 0x7f, in each channel; rounding would give 0x80.
    EXPECT_EQ(word(pair.sample(out, 0.5f, 0.0f, SxRgbaSample::bilinear)), 0x7f7f7f7fu);

    // A weight of 1 at distance 0 and of 0 at distances 1 and 2 is what makes bicubic sampling
    // return a pixel unchanged at its own position.
    EXPECT_FLOAT_EQ(cubicKernel(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(cubicKernel(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(cubicKernel(2.0f), 0.0f);
    EXPECT_FLOAT_EQ(cubicKernel(-0.5f), cubicKernel(0.5f));
    // The first argument runs from the second value at 0 to the third at 1; the outer two values
    // have no effect at those ends.
    EXPECT_FLOAT_EQ(interpolateFourPoints(0.0f, 3.0f, 10.0f, 50.0f, -7.0f), 10.0f);
    EXPECT_FLOAT_EQ(interpolateFourPoints(1.0f, 3.0f, 10.0f, 50.0f, -7.0f), 50.0f);

    // Mask bilinear in 8.8 fixed point: fx = 0.5 between 0 and 255 gives 127.
    SxImageAlphaByte mask(2, 2);
    mask.getRowPointer(0)[1] = 255;
    mask.getRowPointer(1)[1] = 255;
    uint8_t value = 0;
    // The fraction 0.5 is 128 in 8.8 form, and 255 * 128 = 32640, shifted right by 8, is 127.
    // Column 1 is 255 in both rows, so the vertical blend changes nothing.
    EXPECT_EQ(*mask.sample(&value, 0.5f, 0.0f, SxMaskSample::bilinear), 127);
    EXPECT_EQ(*mask.sample(&value, 1.9f, 0.3f, SxMaskSample::nearest), 255);
    EXPECT_EQ(*mask.sample(&value, -4.0f, 9.0f, SxMaskSample::clampedNearest), 0);

    SxImageRgbaBytes empty;
    // Set to a value other than zero, so that a sample which merely handed the buffer back would
    // be noticed.
    std::memset(out, 0xaa, 4);
    EXPECT_EQ(word(empty.sample(out, 1.0f, 1.0f, SxRgbaSample::bilinear)), 0u);
}

TEST(SxResampling, TilesRepeatTheSourceAndNonPositiveScalesChangeNothing)
{
    SxImageRgbaBytes tile(4, 3);
    fillRandom(tile, 33);

    SxImageRgbaBytes tiled(10, 7);
    tiled.fillWithScaledTiles(tile, 1.0f);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(tiled.getPixel(x, y), tile.getPixel(x % 4, y % 3)) << x << ", " << y;

    SxImageRgbaBytes doubled(16, 12);
    doubled.fillWithScaledTiles(tile, 2.0f);
    // Pixel (10, 8) divided by 2 is (5, 4), which wraps in the 4 x 3 tile to (1, 1).
    EXPECT_EQ(doubled.getPixel(10, 8), tile.getPixel(1, 1));

    // Comparisons with a number that is not a number are false, so a plain test for scale <= 0
    // would let it through; infinity passes such a test too.
    for (float scale : { 0.0f, -1.0f, std::nanf(""), std::numeric_limits<float>::infinity() })
    {
        SxImageRgbaBytes untouched(5, 5);
        untouched.fillWithScaledTiles(tile, scale);
        EXPECT_TRUE(untouched.isEqualTo(SxImageRgbaBytes(5, 5))) << scale;
    }
    SxImageRgbaBytes fromEmpty(5, 5);
    fromEmpty.fillWithScaledTiles(SxImageRgbaBytes(), 1.0f);
    EXPECT_TRUE(fromEmpty.isEqualTo(SxImageRgbaBytes(5, 5)));
}

TEST(SxResampling, NineSlicesLandInTheirPlaces)
{
    // Owns the rasters while the array below holds bare pointers to them, so it has to outlive
    // both drawings.
    std::vector<std::unique_ptr<SxImageRgbaBytes>> owned;
    juce::Array<const SxImageRgbaBytes*> slices;
    for (int i = 0; i < 9; ++i)
    {
        owned.push_back(std::make_unique<SxImageRgbaBytes>(4, 4));
        // The product is formed before the or, so slice 0 is 0x010101ff and slice 8 is 0x090909ff:
        // nine distinct colours.
        owned.back()->fill(0x01010101u * (uint32_t) (i + 1) | 0xffu);
        slices.add(i == 4 ? nullptr : owned.back().get());
    }

    SxImageRgbaBytes frame(20, 20);
    // Slices run row by row from the top left, with index 4 in the centre. They are 4 pixels wide,
    // so the edge slices must be stretched or repeated to reach column or row 10.
    frame.drawNineSlice(slices, 1.0f, { 0.0f, 0.0f, 19.0f, 19.0f });
    auto colourOf = [](int i) { return 0x01010101u * (uint32_t) (i + 1) | 0xffu; };
    EXPECT_EQ(frame.getPixel(0, 0), colourOf(0));
    EXPECT_EQ(frame.getPixel(10, 1), colourOf(1));
    EXPECT_EQ(frame.getPixel(19, 0), colourOf(2));
    EXPECT_EQ(frame.getPixel(1, 10), colourOf(3));
    EXPECT_EQ(frame.getPixel(10, 10), 0u) << "no centre slice";
    EXPECT_EQ(frame.getPixel(18, 10), colourOf(5));
    EXPECT_EQ(frame.getPixel(0, 19), colourOf(6));
    EXPECT_EQ(frame.getPixel(10, 18), colourOf(7));
    EXPECT_EQ(frame.getPixel(19, 19), colourOf(8));

    // Only the centre may be absent. Without the top edge nothing at all is drawn, not even the
    // slices that are present.
    slices.set(1, nullptr);
    SxImageRgbaBytes incomplete(20, 20);
    incomplete.drawNineSlice(slices, 1.0f, { 0.0f, 0.0f, 19.0f, 19.0f });
    EXPECT_TRUE(incomplete.isEqualTo(SxImageRgbaBytes(20, 20)));
}

TEST(SxResampling, DegenerateRectanglesAndEmptySourcesReadNothingOutside)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    SxImageRgbaBytes source(6, 6);
    fillRandom(source, 2);
    // Converting such floats to int is undefined in C++, so they have to be caught before any
    // cast. The last one is finite but far outside the range of int.
    const SxRect bad[] = { { nan, 0.0f, 5.0f, 5.0f }, { 0.0f, 0.0f, inf, 5.0f }, { -1.0e30f, -1.0e30f, 1.0e30f, 1.0e30f } };
    // Each rectangle serves once as source and once as target. No pixels are compared: the calls
    // only have to return without touching memory outside the rasters.
    for (int mode : { 0, 1, 3 })
        for (const auto& r : bad)
        {
            SxImageRgbaBytes destination(9, 9);
            destination.drawScaled(source, r, { 0.0f, 0.0f, 8.0f, 8.0f }, SxRgbaResample(mode));
            destination.drawScaled(source, { 0.0f, 0.0f, 5.0f, 5.0f }, r, SxRgbaResample(mode));
            destination.drawScaled(SxImageRgbaBytes(), { 0.0f, 0.0f, 5.0f, 5.0f }, { 0.0f, 0.0f, 8.0f, 8.0f },
                                   SxRgbaResample(mode));

            SxImageAlphaByte maskSource(6, 6), mask(9, 9);
            SxRect a = r, b { 0.0f, 0.0f, 8.0f, 8.0f };
            mask.drawScaled(maskSource, a, b, SxMaskResample(mode));
        }

    // A destination of zero extent in box mode divides by one.
    SxImageAlphaByte maskSource(6, 6), mask(9, 9);
    std::memset(maskSource.pixels, 200, 36);
    // Top and bottom are both 4, an extent of 0 that still names one row. The source is 200
    // throughout, so the mean is 200 whichever pixels the box covers.
    SxRect from { 0.0f, 0.0f, 5.0f, 5.0f }, line { 0.0f, 4.0f, 8.0f, 4.0f };
    mask.drawScaled(maskSource, from, line, SxMaskResample::box);
    EXPECT_EQ(mask.getValue(3, 4), 200);

    SxImageRgbaBytes empty;
    // Resizing an empty raster succeeds and gives zeros, as there is nothing to sample.
    ASSERT_TRUE(empty.resize(3, 2, SxRgbaResample::bilinear));
    EXPECT_TRUE(empty.isEqualTo(SxImageRgbaBytes(3, 2)));
}
