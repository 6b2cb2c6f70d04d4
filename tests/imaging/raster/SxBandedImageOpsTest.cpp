/*
 * Holds the banded scaling and sharpening to the exact bytes of the whole-image calls. Each case
 * runs both forms on the same noise and compares the results for equality, with no tolerance.
 * Noise makes neighbouring pixels differ, so a row read from the wrong place or read after it was
 * changed is likely to show.
 */
#include "core/SxGaussianBlur.h"
#include "core/SxGeometry.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxResampling.h"
#include "imaging/raster/SxBandedImageOps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{
    // A xorshift generator with a fixed start value fills all four channels, so equal sizes give
    // equal images on each run. The start value must not be 0, because xorshift would then yield
    // only zeros. Writing through row 0 relies on rows without gaps.
    std::unique_ptr<SxImageRgbaBytes> noise(int width, int height)
    {
        auto image = std::make_unique<SxImageRgbaBytes>(width, height);
        uint32_t state = 2463534242u;
        uint8_t* bytes = image->getRow(0);
        for (size_t i = 0; i < (size_t) width * (size_t) height * 4; ++i)
        {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            bytes[i] = (uint8_t) state;
        }
        return image;
    }
}

// The working image's scaling, up and down, by each resampler, in bands
// gives the whole-image call's bytes, whatever the band split.
TEST(SxBandedImageOps, ScalingInBandsGivesTheWholeImagesBytes)
{
    struct Case
    {
        int fromWidth, fromHeight, toWidth, toHeight;
    };
    // The sizes cover enlarging by 2.5 and by almost 47, shrinking on both axes, and a target of
    // only three rows, which leaves little to split.
    for (const Case& c : { Case { 600, 400, 1500, 1000 }, Case { 32, 32, 1500, 1500 }, Case { 4000, 301, 1500, 113 },
                           Case { 1, 1, 7, 3 }, Case { 97, 1203, 31, 389 } })
        for (SxRgbaResample mode : { SxRgbaResample::bilinear, SxRgbaResample::box, SxRgbaResample::nearest })
        {
            SCOPED_TRACE(std::to_string(c.fromWidth) + " x " + std::to_string(c.fromHeight) + " to "
                         + std::to_string(c.toWidth) + " x " + std::to_string(c.toHeight) + ", mode "
                         + std::to_string((int) mode));
            const auto source = noise(c.fromWidth, c.fromHeight);
            SxImageRgbaBytes whole(c.toWidth, c.toHeight), banded(c.toWidth, c.toHeight);
            whole.drawScaled(*source, SxRect::forImage(c.fromWidth, c.fromHeight),
                             SxRect::forImage(c.toWidth, c.toHeight), mode);
            ASSERT_TRUE(drawScaledInBands(banded, *source, mode));
            EXPECT_TRUE(banded.isEqualTo(whole));
        }
}

// The sharpening reads rows on either side; in bands each band reads them as
// the image had them, for kernel and box radii alike.
TEST(SxBandedImageOps, SharpeningInBandsGivesTheWholeImagesBytes)
{
    for (const double radius : { 0.65, 3.0, 12.0, 40.0 })
        for (const auto& size : { std::make_pair(300, 257), std::make_pair(5, 130), std::make_pair(64, 64) })
        {
            SCOPED_TRACE("radius " + std::to_string(radius) + ", " + std::to_string(size.first) + " x "
                         + std::to_string(size.second));
            const auto source = noise(size.first, size.second);
            // Both calls work in place, so each needs its own copy of the source.
            std::unique_ptr<SxImageRgbaBytes> whole(new SxImageRgbaBytes(*source)), banded(new SxImageRgbaBytes(*source));
            ASSERT_TRUE(gaussianBlurRgba(*whole, *whole, radius, 0.65));
            ASSERT_TRUE(gaussianBlurRgbaInBands(*banded, radius, 0.65));
            EXPECT_TRUE(banded->isEqualTo(*whole));
        }

    SxImageRgbaBytes empty;
    EXPECT_FALSE(gaussianBlurRgbaInBands(empty, 0.65, 0.65));
    const auto image = noise(8, 8);
    SxImageRgbaBytes before(*image);
    // A NaN radius must be refused before the first write, as the comparison with the copy checks.
    EXPECT_FALSE(gaussianBlurRgbaInBands(*image, std::nan(""), 0.65));
    EXPECT_TRUE(image->isEqualTo(before));
}
