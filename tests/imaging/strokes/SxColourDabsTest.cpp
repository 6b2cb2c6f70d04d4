/*
 * Checks the dabs that paint a colour, erase alpha, copy from a source image or raise a float
 * plane, comparing the pixels they leave with worked-out ones. The first test runs a table of
 * small cases, in which flat brushes and plain fills make the changed pixels easy to predict. The
 * second paints one large soft dab and compares it byte for byte with a reference built from
 * compositePixelOverCoverage. Colours lie in memory as alpha, red, green, blue and are passed to
 * the dab as one 32-bit number with alpha in its lowest byte.
 */
#include "imaging/strokes/SxBrushDabs.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/raster/FloatPlane.h"
#include "imaging/strokes/SxBrush.h"
#include "imaging/strokes/detail/SxCoverageCompositing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace colourDabsTest
{
    using Pixel = std::array<uint8_t, 4>;  // alpha, red, green, blue

    // A real brush whose whole stamp holds one value.
    std::unique_ptr<SxBrush> flatBrush(int side, uint8_t value)
    {
        auto brush = std::make_unique<SxBrush>((float) side, 0.0f, 1.0f);
        brush->buildStamp();
        // The corners are overwritten too, so the dab is a full square instead of a disc.
        std::memset(brush->stamp->pixels, value, (size_t) side * (size_t) side);
        return brush;
    }

    void fillImage(SxImageRgbaBytes& image, const Pixel& p)
    {
        // Rows are taken to follow each other without padding, at four bytes a pixel.
        for (int i = 0; i < image.width * image.height; ++i)
            std::memcpy(image.pixels + (size_t) i * 4, p.data(), 4);
    }

    Pixel pixelAt(const SxImageRgbaBytes& image, int x, int y)
    {
        Pixel p;
        std::memcpy(p.data(), image.getRow(y) + x * 4, 4);
        return p;
    }

    std::vector<uint8_t> bytesOfImage(const SxImageRgbaBytes& image)
    {
        return { image.pixels, image.pixels + (size_t) image.width * image.height * 4 };
    }

    uint32_t packed(const Pixel& p)
    {
        // The bytes are widened before the shift: as a plain int, a blue of 128 or more shifted by
        // 24 would reach the sign bit.
        return (uint32_t) p[0] | (uint32_t) p[1] << 8 | (uint32_t) p[2] << 16 | (uint32_t) p[3] << 24;
    }

    // Pixels of the image that are not the fill, as (x, y) pairs.
    std::vector<std::pair<int, int>> changedPixels(const SxImageRgbaBytes& image, const Pixel& fill)
    {
        // Pairs come out row by row, and since vectors compare in order, expected lists have to be
        // built with y in the outer loop. A painted pixel that ends up equal to the fill is not
        // listed.
        std::vector<std::pair<int, int>> changed;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (pixelAt(image, x, y) != fill)
                    changed.emplace_back(x, y);
        return changed;
    }

    const Pixel transparent { 0, 0, 0, 0 };
    const Pixel opaqueGrey { 255, 90, 90, 90 };
    // Three different channel values, none of them the grey's 90, make a swap of channels visible
    // and keep full paint distinct from the fill.
    const Pixel orange { 255, 250, 120, 10 };

    // One case of the table below. Its name goes on the trace, so that a failure inside the lambda
    // tells which case it came from.
    struct DabCase
    {
        const char* name;
        std::function<void()> check;
    };

    TEST(ColourDabs, PlaceAndCombineAsTheMaskDabsDo)
    {
        const DabCase cases[] = {
            { "a dab far outside changes nothing", []
              {
                  auto brush = flatBrush(6, 255);
                  SxImageRgbaBytes image(8, 8), source(8, 8);
                  fillImage(image, opaqueGrey);
                  fillImage(source, orange);
                  const SxPoint far(-1000.0f, -1000.0f);
                  stampBrushDabRgba(image, nullptr, far, packed(orange), *brush, 1.0f);
                  eraseBrushDabRgba(image, nullptr, far, *brush);
                  stampBrushDabFromImage(image, source, nullptr, far, *brush, nullptr, 1.0f);
                  // One check serves all three image calls, since they share the same far point.
                  EXPECT_TRUE(changedPixels(image, opaqueGrey).empty());
                  FloatPlane plane(8, 8);
                  stampBrushDabFloat(plane, nullptr, far, 1.0f, *brush);
                  FloatPlaneRange range;
                  // A new plane starts at 0, so a maximum of 0 means that no value was raised.
                  EXPECT_EQ(plane.getRange(range).maximum, 0.0f);
              } },
            { "a dab across the top-left corner writes only inside", []
              {
                  auto brush = flatBrush(6, 255);
                  SxImageRgbaBytes image(8, 8);
                  fillImage(image, opaqueGrey);
                  // The dab starts at 0 - 6 / 2 = -3 and ends at 2, so a 3 x 3 corner is left to
                  // paint.
                  stampBrushDabRgba(image, nullptr, SxPoint(0.0f, 0.0f), packed(orange), *brush, 1.0f);
                  std::vector<std::pair<int, int>> expected;
                  for (int y = 0; y <= 2; ++y)
                      for (int x = 0; x <= 2; ++x)
                          expected.emplace_back(x, y);
                  EXPECT_EQ(changedPixels(image, opaqueGrey), expected);
              } },
            { "full stamp, weight 1 and opaque colour replace exactly; weights past 1 count as 1", []
              {
                  auto brush = flatBrush(4, 255);
                  // Weight 1.5 would give a strength of 382, and compositePixelOverCoverage uses
                  // only the low 8 bits, which would be 126; the strength has to be held at 255
                  // before that.
                  for (float weight : { 1.0f, 1.5f })
                  {
                      SxImageRgbaBytes image(6, 6);
                      fillImage(image, opaqueGrey);
                      stampBrushDabRgba(image, nullptr, SxPoint(3.0f, 3.0f, weight), packed(orange), *brush, 1.0f);
                      EXPECT_EQ(pixelAt(image, 3, 3), orange) << weight;
                  }
              } },
            { "half coverage over transparent gives alpha 128 and the colour", []
              {
                  auto brush = flatBrush(4, 128);
                  SxImageRgbaBytes image(6, 6);
                  // The leftover colour under alpha 0 must not bleed into the result; the painted
                  // colour is taken whole.
                  fillImage(image, { 0, 7, 8, 9 });
                  stampBrushDabRgba(image, nullptr, SxPoint(3.0f, 3.0f), packed(orange), *brush, 1.0f);
                  EXPECT_EQ(pixelAt(image, 3, 3), (Pixel { 128, 250, 120, 10 }));
              } },
            { "erasing with full stamp and mask clears alpha and keeps the colour", []
              {
                  auto brush = flatBrush(4, 255);
                  SxImageRgbaBytes image(6, 6);
                  fillImage(image, orange);
                  SxImageAlphaByte limit(6, 6);
                  std::memset(limit.pixels, 255, 36);
                  // Erasing changes only the alpha byte, so the colour under the cleared pixel
                  // survives.
                  eraseBrushDabRgba(image, &limit, SxPoint(3.0f, 3.0f), *brush);
                  EXPECT_EQ(pixelAt(image, 3, 3), (Pixel { 0, 250, 120, 10 }));
              } },
            { "the float dab keeps 1 and raises 0 to the opacity", []
              {
                  auto brush = flatBrush(4, 255);
                  FloatPlane plane(6, 6);
                  // Row 3, column 3 of a plane 6 wide; the checks for 0.5 read its left neighbour,
                  // which starts at 0.
                  plane.data[3 * 6 + 3] = 1.0f;
                  // A value already above the opacity is not pulled down to it, while an empty one
                  // takes the opacity of 0.5.
                  stampBrushDabFloat(plane, nullptr, SxPoint(3.0f, 3.0f), 0.5f, *brush);
                  EXPECT_EQ(plane.data[3 * 6 + 3], 1.0f);
                  EXPECT_EQ(plane.data[3 * 6 + 2], 0.5f);
                  // A NaN opacity has to be ignored, as one NaN written to the plane would spread
                  // through later sums.
                  stampBrushDabFloat(plane, nullptr, SxPoint(3.0f, 3.0f), std::nanf(""), *brush);
                  EXPECT_EQ(plane.data[3 * 6 + 2], 0.5f);
              } },
            { "a limit mask of half the width is sampled at half the position", []
              {
                  // The dab spans -4 to 11 and covers the whole image at full strength, so the
                  // limit alone decides the result.
                  auto brush = flatBrush(16, 255);
                  SxImageRgbaBytes image(8, 8);
                  // Opaque paint over transparent pixels leaves an alpha equal to the coverage, so
                  // the limit's value can be read straight from byte 0.
                  fillImage(image, transparent);
                  SxImageAlphaByte limit(4, 4);
                  // The values run from 10 to 235 with none repeated, so a sample taken from a
                  // wrong row or column shows.
                  for (int i = 0; i < 16; ++i)
                      limit.pixels[i] = (uint8_t) (15 * i + 10);
                  stampBrushDabRgba(image, &limit, SxPoint(4.0f, 4.0f), packed(orange), *brush, 1.0f);
                  for (int y = 0; y < 8; ++y)
                      for (int x = 0; x < 8; ++x)
                      {
                          uint8_t expected = 0;
                          // Pixel 2 reads limit column 1, and pixel 1 falls halfway between
                          // columns 0 and 1. Pixel 7 asks for 3.5, past the last column, where the
                          // sampler's own edge rule is the reference.
                          limit.sample(&expected, (float) x * 0.5f, (float) y * 0.5f, SxMaskSample::bilinear);
                          EXPECT_EQ(pixelAt(image, x, y)[0], expected) << x << ", " << y;
                      }
              } },
            { "painting from an image stays inside the clipped rectangle", []
              {
                  auto brush = flatBrush(24, 255);
                  SxImageRgbaBytes image(10, 10), source(10, 10);
                  fillImage(image, opaqueGrey);
                  fillImage(source, orange);
                  // Right and bottom are cut to whole numbers and count as inside: the first gives
                  // columns 2 to 6 and rows 3 to 7, the second columns 0 to 1 and rows 0 to 2
                  // after clipping.
                  const SxRect rects[] = { SxRect(2.0f, 3.0f, 6.9f, 7.0f), SxRect(-5.0f, -5.0f, 1.0f, 2.0f) };
                  for (const SxRect& rect : rects)
                  {
                      SxImageRgbaBytes painted(10, 10);
                      fillImage(painted, opaqueGrey);
                      // The dab spans -7 to 16, so the rectangle alone bounds what is painted.
                      stampBrushDabFromImage(painted, source, nullptr, SxPoint(5.0f, 5.0f), *brush, &rect, 1.0f);
                      std::vector<std::pair<int, int>> expected;
                      for (int y = std::max(0, (int) rect.top); y <= (int) rect.bottom; ++y)
                          for (int x = std::max(0, (int) rect.left); x <= (int) rect.right; ++x)
                              expected.emplace_back(x, y);
                      EXPECT_EQ(changedPixels(painted, opaqueGrey), expected);
                      // The far corner would be lost if the right or bottom edge were treated as
                      // outside.
                      EXPECT_EQ(pixelAt(painted, (int) rect.right, (int) rect.bottom), orange);
                  }
              } },
            { "limit masks and sources smaller than the destination are not read past", []
              {
                  auto brush = flatBrush(24, 255);
                  SxImageAlphaByte smallLimit(4, 3);
                  std::memset(smallLimit.pixels, 255, 12);

                  SxImageRgbaBytes erased(4, 10);
                  fillImage(erased, orange);
                  eraseBrushDabRgba(erased, &smallLimit, SxPoint(2.0f, 5.0f), *brush);
                  // The limit has 4 x 3 = 12 pixels, and the rows below it count as protected.
                  EXPECT_EQ(changedPixels(erased, orange).size(), 12u);
                  EXPECT_EQ(pixelAt(erased, 3, 2)[0], 0);

                  FloatPlane plane(10, 10);
                  // The plane is wider than the limit, yet the limit is not stretched as it is for
                  // stampBrushDabRgba: pixels past its 4 columns stay at 0.
                  stampBrushDabFloat(plane, &smallLimit, SxPoint(5.0f, 5.0f), 1.0f, *brush);
                  int raised = 0;
                  for (int i = 0; i < 100; ++i)
                      raised += plane.data[i] > 0.0f ? 1 : 0;
                  EXPECT_EQ(raised, 12);

                  SxImageRgbaBytes painted(10, 10), smallSource(5, 4);
                  fillImage(painted, opaqueGrey);
                  fillImage(smallSource, orange);
                  stampBrushDabFromImage(painted, smallSource, nullptr, SxPoint(5.0f, 5.0f), *brush, nullptr, 1.0f);
                  // Only the 5 x 4 = 20 pixels that the source has can be copied.
                  EXPECT_EQ(changedPixels(painted, opaqueGrey).size(), 20u);
              } },
            { "unusable points, rasters and limits change nothing", []
              {
                  auto brush = flatBrush(6, 255);
                  SxImageRgbaBytes image(8, 8), empty;
                  fillImage(image, opaqueGrey);
                  SxImageAlphaByte emptyLimit;
                  for (const SxPoint& p : { SxPoint(std::nanf(""), 3.0f), SxPoint(3.0f, INFINITY) })
                      stampBrushDabRgba(image, nullptr, p, packed(orange), *brush, 1.0f);
                  // A limit without pixels lets nothing through, whereas a null limit means no
                  // limit at all.
                  stampBrushDabRgba(image, &emptyLimit, SxPoint(3.0f, 3.0f), packed(orange), *brush, 1.0f);
                  stampBrushDabFromImage(image, empty, nullptr, SxPoint(3.0f, 3.0f), *brush, nullptr, 1.0f);
                  // Nothing is compared for the empty destination; the call just has to return
                  // without writing.
                  stampBrushDabRgba(empty, nullptr, SxPoint(3.0f, 3.0f), packed(orange), *brush, 1.0f);
                  EXPECT_TRUE(changedPixels(image, opaqueGrey).empty());
              } },
        };
        for (const DabCase& c : cases)
        {
            SCOPED_TRACE(c.name);
            c.check();
        }
    }
}

namespace largeColourDabTest
{
    // A dab large enough to be stamped in bands of rows gives, pixel for
    // pixel, the coverage rule applied to its stamp.
    TEST(ColourDabs, ALargeDabEqualsTheRuleAppliedPixelByPixel)
    {
        // The soft edge gives the stamp graded values, so the comparison covers many strengths and
        // not just 0 and full.
        SxBrush brush(200.0f, 0.5f, 1.0f);
        brush.buildStamp();
        const SxImageAlphaByte& stamp = *brush.stamp;
        SxImageRgbaBytes image(300, 260);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
            {
                uint8_t* p = image.getRow(y) + x * 4;
                // The casts keep the low byte, which spreads alpha and colour over many
                // combinations.
                p[0] = (uint8_t) (x * 7 + y);
                p[1] = (uint8_t) (x + y * 3);
                p[2] = (uint8_t) (x * y);
                p[3] = (uint8_t) (255 - x);
            }
        SxImageRgbaBytes expected(image.width, image.height);
        // The reference starts from the same pixels, so it has to be copied before the dab is
        // painted.
        std::memcpy(expected.pixels, image.pixels, (size_t) image.width * image.height * 4);

        const SxPoint point(150.5f, 120.25f, 0.8f);
        const uint8_t colour[4] = { 180, 250, 120, 10 };
        // The corner is truncated to a whole pixel: 150.5 - 100 = 50.5 gives 50, and 120.25 - 100
        // = 20.25 gives 20.
        const int left = (int) (point.x - (float) stamp.width * 0.5f);
        const int top = (int) (point.y - (float) stamp.height * 0.5f);
        for (int r = 0; r < stamp.height; ++r)
            for (int c = 0; c < stamp.width; ++c)
            {
                const int x = left + c, y = top + r;
                // At these numbers the dab lies within the image; the check keeps the loop in
                // bounds if the point or a size is changed.
                if (x < 0 || y < 0 || x >= image.width || y >= image.height)
                    continue;
                // A full stamp byte gives 255 * 0.8 = 204. The product is truncated, and rounding
                // it instead would break the exact match below.
                const int strength = std::min(255, (int) ((float) stamp.getValue(c, r) * point.weight));
                compositePixelOverCoverage(expected.getRow(y) + x * 4, colour, strength);
            }

        // Same layout as packed(), with the alpha of 180 in the lowest byte; it has to be kept
        // equal to the colour array above.
        const uint32_t packedColour = 180u | 250u << 8 | 120u << 16 | 10u << 24;
        stampBrushDabRgba(image, nullptr, point, packedColour, brush, 1.0f);
        // There is no tolerance: dividing the work into bands must not change a single byte, at
        // the seams included.
        EXPECT_EQ(std::memcmp(image.pixels, expected.pixels, (size_t) image.width * image.height * 4), 0);
    }
}
