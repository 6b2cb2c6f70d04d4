/*
 * Checks the drawing of images, masks and borders through an SxTransform, on rasters small enough
 * to work out by hand. The transform places the source on the destination, and the tests read
 * single pixels or count matches over the whole raster. The transforms go from constructor to
 * drawing call with no updateCorners in between. The last test turns the item and compares each
 * pixel inside it with the source's own sampler.
 */
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxTransform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{
    // Packed colours: alpha in bits 0-7, then red, green, blue.
    constexpr uint32_t red = 0x0000ffffu, green = 0x00ff00ffu, blue = 0xff0000ffu, white = 0xffffffffu;

    // The packed colour is split from its lowest byte up, alpha first: green, 0x00ff00ff, becomes
    // 255, 0, 255, 0.
    void setPixel(SxImageRgbaBytes& image, int x, int y, uint32_t colour)
    {
        uint8_t bytes[4] = { (uint8_t) colour, (uint8_t) (colour >> 8), (uint8_t) (colour >> 16),
                             (uint8_t) (colour >> 24) };
        image.setPixelBytes(bytes, x, y);
    }

    // Red and green form the top row, blue and white the bottom one. The image is on the heap, and
    // the caller gives it up with one release() call.
    SxImageRgbaBytes* fourColourSource()
    {
        auto* source = new SxImageRgbaBytes(2, 2);
        setPixel(*source, 0, 0, red);
        setPixel(*source, 1, 0, green);
        setPixel(*source, 0, 1, blue);
        setPixel(*source, 1, 1, white);
        return source;
    }

    int countMaskPixels(const SxImageAlphaByte& mask, const std::function<bool(int, int, uint8_t)>& test)
    {
        int n = 0;
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x)
                n += test(x, y, mask.getValue(x, y)) ? 1 : 0;
        return n;
    }

    // The pixels of a 4 by 4 square centred on (5, 5): its edges lie at 3 and 7, and the far edge
    // is left out.
    bool isInBlock(int x, int y) { return x >= 3 && x <= 6 && y >= 3 && y <= 6; }
}

TEST(SxTransformDrawing, ImageThroughTransformNearest)
{
    SxImageRgbaBytes* source = fourColourSource();
    SxImageRgbaBytes dst(10, 10);
    SxTransform t({ 5, 5 }, 0.0, { 4, 4 });
    t.drawImageThroughTransform(dst, *source, nullptr, false, false, 1.0f);

    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
        {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            if (! isInBlock(x, y))
            {
                EXPECT_EQ(dst.getPixel(x, y), 0u);
                continue;
            }
            // Each source pixel fills a 2 by 2 block: destination 3 and 4 read source index 0, 5
            // and 6 read index 1.
            const uint32_t expected[2][2] = { { red, green }, { blue, white } };
            EXPECT_EQ(dst.getPixel(x, y), expected[(y - 3) / 2][(x - 3) / 2]);
        }

    // Half opacity, soft and smooth composite over what is there.
    SxImageRgbaBytes over(10, 10);
    t.drawImageThroughTransform(over, *source, nullptr, true, true, 0.5f);
    // Full alpha at half opacity is 127.5, cut to 127.
    EXPECT_EQ(over.getPixel(3, 3) & 0xffu, 127u);
    EXPECT_EQ(over.getPixel(8, 8), 0u);

    // A clip keeps the drawing inside it.
    SxImageRgbaBytes clipped(10, 10);
    const SxRect clip(5, 5, 9, 9);
    t.drawImageThroughTransform(clipped, *source, &clip, false, false, 1.0f);
    EXPECT_EQ(clipped.getPixel(4, 4), 0u);
    // Pixel 5 still reads source index 1: the clip drops pixels but does not shift the source.
    EXPECT_EQ(clipped.getPixel(5, 5), white);

    SxImageRgbaBytes empty;
    SxImageRgbaBytes untouched(10, 10);
    t.drawImageThroughTransform(untouched, empty, nullptr, false, false, 1.0f);
    EXPECT_EQ(untouched.getPixel(5, 5), 0u);
    source->release();
}

TEST(SxTransformDrawing, ImageThroughTwoTransforms)
{
    SxImageRgbaBytes* source = fourColourSource();
    SxImageRgbaBytes dst(10, 10);
    SxTransform item({ 5, 5 }, 0.0, { 4, 4 });
    // The source square covers only the right half of the item.
    item.drawImageThroughTwoTransforms(dst, *source, SxTransform({ 6, 5 }, 0.0, { 2, 4 }), nullptr, false);
    // The source square spans x from 5 to 7. Column 4 is in the item but left of the source,
    // column 5 maps to 0 and reads red, column 6 maps to 0.5 and reads green, and column 7 is past
    // the far edge.
    EXPECT_EQ(dst.getPixel(4, 4), 0u);
    EXPECT_EQ(dst.getPixel(5, 3), red);
    EXPECT_EQ(dst.getPixel(6, 3), green);
    EXPECT_EQ(dst.getPixel(6, 6), white);
    EXPECT_EQ(dst.getPixel(7, 5), 0u);
    source->release();
}

TEST(SxTransformDrawing, MasksThroughTransform)
{
    SxImageAlphaByte source(2, 2);
    std::memset(source.pixels, 128, 4);
    SxImageAlphaByte dst(10, 10);
    std::memset(dst.pixels, 100, 100);
    SxTransform t({ 5, 5 }, 0.0, { 4, 4 });
    t.drawMaskThroughTransform(dst, source, nullptr, false, false, 1.0f);
    // 128 over 100 gives 128 + 100 * 127 / 255 = 177.8, cut to 177. Counting all 100 pixels also
    // checks that those outside the block keep their 100.
    EXPECT_EQ(countMaskPixels(dst, [](int x, int y, uint8_t v) { return v == (isInBlock(x, y) ? 177 : 100); }), 100);

    SxImageAlphaByte coverage(10, 10);
    t.fillCoverageMask(coverage, nullptr, false);
    EXPECT_EQ(countMaskPixels(coverage, [](int x, int y, uint8_t v) { return v == (isInBlock(x, y) ? 255 : 0); }), 100);

    // The soft form adds a one-pixel ramp around the same square.
    SxImageAlphaByte softCoverage(10, 10);
    // Edges at 3.5 and 6.5 put pixel 7 half a pixel outside, within the ramp, while pixel 9 is 2.5
    // away and stays 0.
    SxTransform offCentre({ 5, 5 }, 0.0, { 3, 3 });
    offCentre.fillCoverageMask(softCoverage, nullptr, true);
    EXPECT_EQ(softCoverage.getValue(5, 5), 255);
    EXPECT_GT(softCoverage.getValue(7, 5), 0);
    EXPECT_LT(softCoverage.getValue(7, 5), 255);
    EXPECT_EQ(softCoverage.getValue(9, 5), 0);

    SxImageRgbaBytes painted(10, 10);
    SxImageAlphaByte full(2, 2);
    std::memset(full.pixels, 255, 4);
    t.paintColourThroughMask(painted, full, green, nullptr, false, false, 1.0f);
    EXPECT_EQ(painted.getPixel(4, 4), green);
    EXPECT_EQ(painted.getPixel(2, 2), 0u);
    // Half-strength red goes over the opaque green already there: alpha stays 255 and the red byte
    // rises to 128.
    t.paintColourThroughMask(painted, source, red, nullptr, false, true, 1.0f);
    EXPECT_EQ(painted.getPixel(4, 4) & 0xffu, 255u);
    EXPECT_EQ((painted.getPixel(4, 4) >> 8) & 0xffu, 128u);
}

TEST(SxTransformDrawing, BorderMask)
{
    SxImageAlphaByte mask(120, 120);
    // Spans 10 to 110 on both axes, so 13 and 106 fall in the band along the edges and 3 lies
    // outside.
    SxTransform item({ 60, 60 }, 0.0, { 100, 100 });
    item.drawBorderMask(mask, 1.0f, nullptr);
    EXPECT_EQ(mask.getValue(13, 60), 255);   // three pixels inside the left edge
    EXPECT_EQ(mask.getValue(60, 106), 255);
    EXPECT_EQ(mask.getValue(60, 60), 0);
    EXPECT_EQ(mask.getValue(3, 60), 0);

    SxImageAlphaByte faint(120, 120);
    std::memset(faint.pixels, 9, 120 * 120);
    item.drawBorderMask(faint, 0.01f, nullptr);
    EXPECT_EQ(faint.getValue(13, 60), 0) << "a tiny fraction draws no band but still writes";
}

TEST(SxTransformDrawing, ItemsOutsideOrTinyTouchOnlyTheirOwnPixels)
{
    struct Case
    {
        const char* name;
        SxTransform item;
        SxRect ownPixels;   // the grown bounds the item may write
    } cases[] = {
        { "beyond the right edge", SxTransform({ 200, 20 }, 0.0, { 40, 40 }), {} },
        { "beyond the bottom edge", SxTransform({ 20, 200 }, 0.0, { 40, 40 }), {} },
        { "left of the origin", SxTransform({ -200, 20 }, 0.0, { 40, 40 }), {} },
        { "under 2 px at the origin", SxTransform({ 0.5f, 0.5f }, 0.0, { 1, 1 }), { -2, -2, 2, 2 } },
        { "zero size", SxTransform({ 30, 30 }, 0.0, { 0, 0 }), {} },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SxImageAlphaByte mask(50, 50);
        // 77 is neither 0 nor 255, so clearing a pixel and filling it both show as a change.
        std::memset(mask.pixels, 77, 2500);
        c.item.drawBorderMask(mask, 1.0f, nullptr);
        c.item.fillCoverageMask(mask, nullptr, true);
        const SxRect own = c.ownPixels;
        // The right and bottom of ownPixels count as inside, and a null rectangle grants the item
        // no pixels at all.
        const int changedOutside = countMaskPixels(mask, [&own](int x, int y, uint8_t v)
        {
            const bool mine = ! own.isNull() && x >= own.left && x <= own.right && y >= own.top && y <= own.bottom;
            return v != 77 && ! mine;
        });
        EXPECT_EQ(changedOutside, 0);
    }

    // A clip that misses the item stops it too.
    SxImageAlphaByte mask(50, 50);
    std::memset(mask.pixels, 77, 2500);
    const SxRect elsewhere(40, 40, 49, 49);
    SxTransform({ 10, 10 }, 0.0, { 10, 10 }).drawBorderMask(mask, 1.0f, &elsewhere);
    EXPECT_EQ(countMaskPixels(mask, [](int, int, uint8_t v) { return v != 77; }), 0);
}

TEST(SxTransformDrawing, SamplesMatchTheRasterSampler)
{
    SxImageRgbaBytes source(7, 5);
    for (int i = 0; i < 7 * 5; ++i)
    {
        // Opaque pixels drawn at full opacity onto an empty image keep their sampled bytes, which
        // allows the exact comparison below.
        source.pixels[i * 4] = 255;
        for (int c = 1; c < 4; ++c)
            source.pixels[i * 4 + c] = (uint8_t) ((i * 37 + c * 91) % 256);
    }
    for (bool smooth : { false, true })
    {
        SCOPED_TRACE(smooth ? "bilinear" : "nearest");
        SxImageRgbaBytes dst(40, 30);
        SxTransform item({ 20, 15 }, 0.4, { 30, 20 });
        item.drawImageThroughTransform(dst, source, nullptr, true, smooth, 1.0f);
        int compared = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
            {
                const SxPoint unit = item.toUnitCoordinates({ (float) x, (float) y });
                // Pixels outside the unit square may hold the soft ramp, which is not part of the
                // sampler's result, so they are left out. The rest are scaled by the source size,
                // 7 by 5, to reach raster coordinates.
                if (! (unit.x >= 0 && unit.x < 1 && unit.y >= 0 && unit.y < 1))
                    continue;
                uint8_t expected[4];
                source.sample(expected, unit.x * 7, unit.y * 5,
                              smooth ? SxRgbaSample::bilinear : SxRgbaSample::nearest);
                uint8_t actual[4];
                dst.getPixelBytes(actual, x, y);
                ASSERT_EQ(std::memcmp(actual, expected, 4), 0) << x << ", " << y;
                ++compared;
            }
        // The item covers about 30 * 20 = 600 pixels, and this floor stops the test from passing
        // with hardly any compared.
        EXPECT_GT(compared, 400);
    }
}
