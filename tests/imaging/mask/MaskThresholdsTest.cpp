/*
 * Checks the operations that turn a mask into black and white or regrade it: division by a blurred
 * copy, comparison with a local mean, a value band, fading and a falloff. Uniform masks and single
 * odd pixels make the expected bytes easy to derive. Destinations are often preset to a value such
 * as 77, so that a byte left unwritten shows up. Calls in place are compared with calls into a
 * separate mask, which must be made first because the source is then overwritten.
 */
#include "imaging/blur/SxFractionalBlur.h"
#include "imaging/mask/SxMaskThresholds.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <utility>

namespace mask_thresholds_test
{
    // Sets the whole mask in one go, which relies on the rows lying one after another without
    // padding.
    SxImageAlphaByte uniformMask(int width, int height, uint8_t value)
    {
        SxImageAlphaByte mask(width, height);
        std::memset(mask.pixels, value, (size_t) width * (size_t) height);
        return mask;
    }

    bool everyByteIs(const SxImageAlphaByte& mask, uint8_t value)
    {
        for (int i = 0; i < mask.width * mask.height; ++i)
            if (mask.pixels[i] != value)
                return false;
        return true;
    }

    bool sameBytes(const SxImageAlphaByte& a, const SxImageAlphaByte& b)
    {
        return a.width == b.width && a.height == b.height
               && std::memcmp(a.pixels, b.pixels, (size_t) a.width * (size_t) a.height) == 0;
    }

TEST(MaskThresholds, DivideByBlurOfUniformMasks)
{
    // Each pixel is divided by its blurred surroundings, so in a uniform mask the ratio is 1 and
    // the result 255, whether the level is 200 or 1. Zero over zero must give 0.
    struct Case { uint8_t value; uint8_t expected; };
    for (const Case c : { Case { 200, 255 }, Case { 0, 0 }, Case { 1, 255 } })
    {
        const SxImageAlphaByte source = uniformMask(12, 9, c.value);
        SxImageAlphaByte destination = uniformMask(12, 9, 77);
        divideByBlur(destination, source, 3.0f, 1.0f);
        EXPECT_TRUE(everyByteIs(destination, c.expected)) << (int) c.value;

        SxImageAlphaByte forwarded = uniformMask(12, 9, 77);
        // Gives the same bytes as the direct call, so the additional argument of 123 has no effect
        // on the result.
        divideByBlurTo(forwarded, source, 3.0f, 123.0f, 1.0f);
        EXPECT_TRUE(sameBytes(forwarded, destination));
    }
}

TEST(MaskThresholds, DivideByBlurWritesOnlyTheSharedAreaAndWorksInPlace)
{
    SxImageAlphaByte source = uniformMask(6, 5, 200);
    source.getRowPointer(2)[3] = 20;
    SxImageAlphaByte larger = uniformMask(9, 8, 77);
    // Only the 6 by 5 pixels that both masks have may change; the rest must keep the 77.
    divideByBlur(larger, source, 2.0f, 1.0f);
    for (int y = 0; y < larger.height; ++y)
        for (int x = 0; x < larger.width; ++x)
            if (x >= 6 || y >= 5)
                ASSERT_EQ(larger.getValue(x, y), 77) << x << "," << y;
    // The 20 is darker than the blur around it, which mixes in the 200s, so its ratio stays below
    // 1.
    EXPECT_LT(larger.getValue(3, 2), 255);

    SxImageAlphaByte separate = uniformMask(6, 5, 0);
    divideByBlur(separate, source, 2.0f, 1.0f);
    // Must come after the call above, since it overwrites the source. A result read back from
    // pixels already written would differ from the separate one.
    divideByBlur(source, source, 2.0f, 1.0f);
    EXPECT_TRUE(sameBytes(source, separate));
}

TEST(MaskThresholds, LocalMeanMarksOnlyStrictlyDarkerPixels)
{
    SxImageAlphaByte source = uniformMask(11, 11, 100);
    source.getRowPointer(5)[5] = 0;
    SxImageAlphaByte destination = uniformMask(11, 11, 9);
    thresholdAgainstLocalMean(destination, source, 2.0f, 1.0f);
    // The black pixel pulls the mean of its neighbours below 100, so they lie above their own mean
    // and stay white.
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x)
            ASSERT_EQ(destination.getValue(x, y), x == 5 && y == 5 ? 0 : 255) << x << "," << y;

    const SxImageAlphaByte uniform = uniformMask(11, 11, 100);
    // Each pixel equals its mean, and equal is not darker, so nothing is marked even with no
    // margin.
    thresholdAgainstLocalMean(destination, uniform, 2.0f, 1.0f);
    EXPECT_TRUE(everyByteIs(destination, 255));

    // A lower tolerance widens the margin: a pixel 10 below the mean passes.
    SxImageAlphaByte shallow = uniformMask(11, 11, 100);
    shallow.getRowPointer(5)[5] = 92;
    thresholdAgainstLocalMean(destination, shallow, 2.0f, 0.0f);
    EXPECT_TRUE(everyByteIs(destination, 255));
    // Tolerance 1 leaves no margin, so the pixel only has to be darker than its mean to be marked.
    thresholdAgainstLocalMean(destination, shallow, 2.0f, 1.0f);
    EXPECT_EQ(destination.getValue(5, 5), 0);
}

// The local means are kept from call to call: each threshold still gives
// the bytes of one made afresh, whatever the call before it was.
TEST(MaskThresholds, LocalMeanGivesTheFreshMeansBytesAfterAnyCall)
{
    // The reference result: it blurs into a new mask on each call, so nothing from an earlier call
    // can reach it.
    const auto freshMeans = [](const SxImageAlphaByte& source, float radius, float tolerance) {
        SxImageAlphaByte blurred(source.width, source.height), out(source.width, source.height);
        blurAlphaSmooth(blurred, source, radius);
        // The margin shrinks as the tolerance grows: 12.75 levels at 0, 7.65 at the 0.4 used below
        // and none at 1.
        const float margin = (1.0f - std::clamp(tolerance, 0.0f, 1.0f)) * 12.75f;
        for (int i = 0; i < source.width * source.height; ++i)
            out.pixels[i] = (float) source.pixels[i] < (float) blurred.pixels[i] - margin ? 0 : 255;
        return out;
    };
    const std::pair<int, int> sizes[] = { { 1, 1 }, { 2, 1 }, { 7, 3 }, { 33, 2 }, { 1501, 3 }, { 3, 1501 } };
    // The fixed seed gives the same masks on each run, so a failure can be repeated.
    std::mt19937 random(9);
    for (const auto& [width, height] : sizes)
        for (float radius : { 0.5f, 2.0f, 2.5f, 7.0f })
        {
            SxImageAlphaByte source(width, height), other(width, height), larger(width + 5, height + 2);
            for (SxImageAlphaByte* mask : { &source, &other, &larger })
                for (int i = 0; i < mask->width * mask->height; ++i)
                    mask->pixels[i] = (uint8_t) (random() % 4 == 0 ? 255 : random() % 120);
            // Taken before the calls below, because the last of them overwrites the source.
            const SxImageAlphaByte expected = freshMeans(source, radius, 0.4f);
            SxImageAlphaByte out(width, height), otherOut(width, height), largerOut(width + 5, height + 2);
            // The larger mask goes first, so that means kept from it would have the wrong size for
            // the next call. The other mask then has the right size but different contents, which
            // a check of the size alone would not notice.
            thresholdAgainstLocalMean(largerOut, larger, radius, 0.4f);
            thresholdAgainstLocalMean(out, source, radius, 0.4f);
            EXPECT_TRUE(sameBytes(out, expected)) << width << " x " << height << " r " << radius;
            thresholdAgainstLocalMean(otherOut, other, radius, 0.4f);
            thresholdAgainstLocalMean(source, source, radius, 0.4f);
            EXPECT_TRUE(sameBytes(source, expected)) << "in place, " << width << " x " << height << " r " << radius;
        }
}

TEST(MaskThresholds, LocalMeanOfAnImageWritesGreyAndKeepsAlpha)
{
    SxImageRgbaBytes source(9, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
        {
            uint8_t* p = source.getRow(y) + x * 4;
            // The first byte of each pixel is the alpha. It differs from pixel to pixel, at most 8
            // * 20 + 6 = 166, so a value taken from the wrong place would show, and it must not
            // affect the threshold.
            p[0] = (uint8_t) (x * 20 + y);
            p[1] = p[2] = p[3] = 150;
        }
    uint8_t* dark = source.getRow(3) + 4 * 4;
    dark[1] = dark[2] = dark[3] = 10;

    SxImageRgbaBytes destination(9, 7);
    thresholdAgainstLocalMeanRgba(destination, source, 2.0f, 1.0f);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
        {
            const uint8_t* p = destination.getRow(y) + x * 4;
            const uint8_t level = x == 4 && y == 3 ? 0 : 255;
            ASSERT_EQ(p[0], source.getRow(y)[x * 4]);
            ASSERT_EQ(p[1], level);
            ASSERT_EQ(p[2], level);
            ASSERT_EQ(p[3], level);
        }
}

TEST(MaskThresholds, BandAndFade)
{
    SxImageAlphaByte mask(256, 1);
    for (int v = 0; v < 256; ++v)
        mask.pixels[v] = (uint8_t) v;
    // The ramp holds each byte value once, at the index equal to it. The lower limit belongs to
    // the band and the upper does not: 10 is kept, 20 is cleared.
    thresholdBand(mask, 10, 20, 255);
    for (int v = 0; v < 256; ++v)
        ASSERT_EQ(mask.pixels[v], v >= 10 && v < 20 ? 255 : 0) << v;

    struct FadeCase { uint8_t value; float amount; uint8_t expected; };
    // The value is multiplied by 1 - amount, rounded down and capped: 201 * 0.5 = 100.5 gives 100.
    // An amount of -1 doubles, so 100 becomes 200 and 200 stops at 255.
    for (const FadeCase c : { FadeCase { 201, 0.5f, 100 }, FadeCase { 255, 0.0f, 255 }, FadeCase { 90, 1.0f, 0 },
                              FadeCase { 100, -1.0f, 200 }, FadeCase { 200, -1.0f, 255 } })
    {
        SxImageAlphaByte faded = uniformMask(2, 2, c.value);
        fade(faded, c.amount);
        EXPECT_TRUE(everyByteIs(faded, c.expected)) << (int) c.value << " " << c.amount;
    }
    SxImageAlphaByte kept = uniformMask(2, 2, 40);
    fade(kept, std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(everyByteIs(kept, 40));
}

TEST(MaskThresholds, FalloffMapsZeroToWhiteAndTheSpanToBlack)
{
    SxImageAlphaByte mask(200, 1);
    for (int x = 0; x < 200; ++x)
        mask.pixels[x] = x < 100 ? 0 : (uint8_t) (50 + x);
    // The right half holds 150 to 249, all beyond the upper limit of 60, so it must come out
    // black. The checks leave two levels of room at either end.
    falloffWithNoise(mask, 10.0f, 60.0f);
    for (int x = 0; x < 200; ++x)
    {
        if (x < 100)
            ASSERT_GE(mask.pixels[x], 253) << x;
        else
            ASSERT_LE(mask.pixels[x], 2) << x;
    }

    // b <= a takes the limit of a vanishing span.
    for (const float b : { 10.0f, 5.0f })
    {
        SxImageAlphaByte edge(3, 1);
        edge.pixels[0] = 0;
        edge.pixels[1] = 1;
        edge.pixels[2] = 255;
        // Without a span there is no ramp: 0 stays white and even 1 is already black.
        falloffWithNoise(edge, 10.0f, b);
        EXPECT_GE(edge.pixels[0], 253);
        EXPECT_LE(edge.pixels[1], 2);
        EXPECT_LE(edge.pixels[2], 2);
    }

    SxImageAlphaByte kept = uniformMask(3, 3, 17);
    // An infinite limit or one that is not a number leaves the mask as it was.
    falloffWithNoise(kept, 0.0f, std::numeric_limits<float>::infinity());
    falloffWithNoise(kept, std::numeric_limits<float>::quiet_NaN(), 1.0f);
    EXPECT_TRUE(everyByteIs(kept, 17));
}
} // namespace mask_thresholds_test
