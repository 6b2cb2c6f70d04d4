/*
 * Runs the pencil sketch functions over small synthetic images and checks their bytes, either
 * against fixed values or against a second call that must give the same result. The mask form is
 * tested for tone, controls, sizes and refusals, and serves as the reference for the two colour
 * forms and the form with defaults. Helpers build flat or ringed sources and compare whole masks.
 * The tests share no images, but one changes OpenCV's thread count and puts it back.
 */
#include "imaging/strokes/SxPencilSketch.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <cmath>
#include <cstring>
#include <limits>

namespace pencil_sketch_test
{
    // Fills the mask with one memset, which relies on the rows lying one after another with no
    // padding. The two comparing helpers below walk the pixels under the same assumption.
    SxImageAlphaByte filledMask(int width, int height, uint8_t value)
    {
        SxImageAlphaByte mask(width, height);
        std::memset(mask.pixels, value, (size_t) width * (size_t) height);
        return mask;
    }

    // Rings and a bright square, so that ratios spread on both sides of 0.75.
    SxImageAlphaByte ringsMask(int width, int height)
    {
        SxImageAlphaByte mask(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const double r = std::hypot(x - width * 0.4, y - height * 0.5);
                // The sine term keeps the level between 30 and 210, and the brighter top right
                // part reaches at most 250, so the clamp is a guard for changed constants. The
                // cast then drops the fraction.
                const double level = 120.0 + 90.0 * std::sin(r / 3.0) + (x > width / 2 && y < height / 3 ? 40 : 0);
                mask.getRowPointer(y)[x] = (uint8_t) std::clamp(level, 0.0, 255.0);
            }
        return mask;
    }

    SxImageRgbaBytes ringsImage(int width, int height)
    {
        const SxImageAlphaByte grey = ringsMask(width, height);
        SxImageRgbaBytes image(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                uint8_t* p = image.getRow(y) + x * 4;
                const int v = grey.getValue(x, y);
                // The first byte follows x and y rather than the rings and wraps past 255: x = 30,
                // y = 0 gives 270, stored as 14. That makes it easy to see whether a sketch left
                // this byte alone.
                p[0] = (uint8_t) (x * 9 + y);
                p[1] = (uint8_t) v;
                p[2] = (uint8_t) std::clamp(v + 30, 0, 255);
                // With v + 30 above and v / 2 here, the last three bytes differ, so their largest
                // and smallest values are distinct. A grey of 100 gives 100, 130 and 50.
                p[3] = (uint8_t) (v / 2);
            }
        return image;
    }

    bool sameMaskBytes(const SxImageAlphaByte& a, const SxImageAlphaByte& b)
    {
        return a.width == b.width && a.height == b.height
               && std::memcmp(a.pixels, b.pixels, (size_t) a.width * (size_t) a.height) == 0;
    }

    // Stops at the first byte that differs. A mask with no pixels passes, so callers need a mask
    // of known size for the result to mean anything.
    bool everyByte(const SxImageAlphaByte& mask, uint8_t value)
    {
        for (int i = 0; i < mask.width * mask.height; ++i)
            if (mask.pixels[i] != value)
                return false;
        return true;
    }

TEST(PencilSketch, UniformGreysTurnWhiteAndNearBlackTurnsBlack)
{
    struct Case { uint8_t grey; uint8_t expected; };
    // The switch from black to white lies between 2 and 3: a flat 3 must come out as 255 and a
    // flat 2 as 0. Both values of a must agree, since blurring a flat image at a different size
    // changes nothing.
    for (const Case c : { Case { 3, 255 }, Case { 40, 255 }, Case { 128, 255 }, Case { 255, 255 }, Case { 2, 0 },
                          Case { 0, 0 } })
        for (const float a : { 2.0f, 30.0f })
        {
            SxImageAlphaByte mask = filledMask(37, 23, c.grey);
            // The mask is source and destination at once, so this also covers working in place on
            // flat images.
            ASSERT_TRUE(pencilSketchMask(mask, mask, a, 0.5f, 0.25f));
            EXPECT_TRUE(everyByte(mask, c.expected)) << (int) c.grey << " a " << a;
        }
}

TEST(PencilSketch, LightPercentileOfOneTurnsEveryLightRatioWhite)
{
    // A gentle ramp: every ratio is near 1.
    SxImageAlphaByte ramp(64, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x)
            ramp.getRowPointer(y)[x] = (uint8_t) (60 + x);
    SxImageAlphaByte white(64, 16), grey(64, 16);
    ASSERT_TRUE(pencilSketchMask(white, ramp, 4.0f, 1.0f, 1.0f));
    EXPECT_TRUE(everyByte(white, 255));
    // The same ramp with the last control at 0 must leave some grey at (10, 8). Without this
    // check, a function that painted everything white would pass.
    ASSERT_TRUE(pencilSketchMask(grey, ramp, 4.0f, 1.0f, 0.0f));
    EXPECT_LT(grey.getValue(10, 8), 255);
}

TEST(PencilSketch, FineRadiusBottomsOutAtTwo)
{
    const SxImageAlphaByte source = ringsMask(80, 60);
    SxImageAlphaByte at09(80, 60), at10(80, 60), at05(80, 60);
    ASSERT_TRUE(pencilSketchMask(at09, source, 6.0f, 0.9f, 0.25f));
    ASSERT_TRUE(pencilSketchMask(at10, source, 6.0f, 1.0f, 0.25f));
    ASSERT_TRUE(pencilSketchMask(at05, source, 6.0f, 0.5f, 0.25f));
    EXPECT_TRUE(sameMaskBytes(at09, at10));
    // Without this check the test would also pass if the third control had no effect at all. With
    // a at 6, lowering it from 1.0 to 0.9 changes nothing, but lowering it to 0.5 must.
    EXPECT_FALSE(sameMaskBytes(at05, at10));
}

TEST(PencilSketch, DarkLineStaysBlackOnWhite)
{
    // Wide enough that most ratios are those of the flat grey.
    SxImageAlphaByte mask = filledMask(201, 41, 200);
    for (int y = 0; y < 41; ++y)
        for (int x = 99; x <= 101; ++x)
            mask.getRowPointer(y)[x] = 0;
    SxImageAlphaByte sketch(201, 41);
    ASSERT_TRUE(pencilSketchMask(sketch, mask, 10.0f, 1.0f, 0.25f));
    // The line covers columns 99 to 101, so this is its middle. The two white samples below are
    // both 89 columns from its nearest edge, one on each side.
    EXPECT_EQ(sketch.getValue(100, 20), 0);
    EXPECT_EQ(sketch.getValue(10, 20), 255);
    EXPECT_EQ(sketch.getValue(190, 5), 255);
}

TEST(PencilSketch, FormsAgreeInPlaceAndApart)
{
    const SxImageRgbaBytes source = ringsImage(50, 40);

    SxImageRgbaBytes apart(50, 40);
    ASSERT_TRUE(pencilSketchRgba(apart, source, 5.0f, 0.7f, 0.3f));
    // The in-place run needs a copy of its own, because source is read again below for the masked
    // form and for the untouched first byte.
    SxImageRgbaBytes inPlace(source);
    ASSERT_TRUE(pencilSketchRgba(inPlace, inPlace, 5.0f, 0.7f, 0.3f));
    EXPECT_TRUE(inPlace.isEqualTo(apart));

    SxImageAlphaByte masked(50, 40);
    ASSERT_TRUE(pencilSketchRgbaMasked(masked, source, 5.0f, 0.7f, 0.3f));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x)
        {
            const uint8_t* p = apart.getRow(y) + x * 4;
            // The colour form passes byte 0 through from the source and writes one sketch value to
            // the other three, the same value that the masked form gives for that pixel.
            ASSERT_EQ(p[0], source.getRow(y)[x * 4]);
            ASSERT_EQ(p[1], masked.getValue(x, y));
            ASSERT_EQ(p[2], p[1]);
            ASSERT_EQ(p[3], p[1]);
        }

    // The lightness (max + min) / 2, rounded, is the grey the colour forms sketch.
    SxImageAlphaByte lightness(50, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x)
        {
            const uint8_t* p = source.getRow(y) + x * 4;
            const int high = std::max({ p[1], p[2], p[3] }), low = std::min({ p[1], p[2], p[3] });
            // Halves round up here. A grey of 98 gives bytes 98, 128 and 49, so the sum is 177 and
            // the lightness 88.5, stored as 89. Integer division would store 88 and could shift
            // the sketch.
            lightness.getRowPointer(y)[x] = (uint8_t) std::lround((high + low) / 2.0);
        }
    SxImageAlphaByte fromMask(50, 40);
    ASSERT_TRUE(pencilSketchMask(fromMask, lightness, 5.0f, 0.7f, 0.3f));
    EXPECT_TRUE(sameMaskBytes(fromMask, masked));

    SxImageAlphaByte defaults(50, 40), explicitly(50, 40);
    // Ties the defaults to 1.0 and 0.25. Changing either default means changing the explicit call
    // below as well.
    ASSERT_TRUE(pencilSketchMaskWithDefaults(defaults, lightness, 8.0f));
    ASSERT_TRUE(pencilSketchMask(explicitly, lightness, 8.0f, 1.0f, 0.25f));
    EXPECT_TRUE(sameMaskBytes(defaults, explicitly));
}

TEST(PencilSketch, RowBandsGiveTheOneThreadResult)
{
    const SxImageAlphaByte source = ringsMask(400, 300);
    SxImageAlphaByte alone(400, 300), banded(400, 300);
    // The thread count is a setting for the whole process, so it is kept here and restored after
    // both runs. The second run asks for at least four threads even where fewer are configured.
    const int threads = cv::getNumThreads();
    cv::setNumThreads(1);
    ASSERT_TRUE(pencilSketchMask(alone, source, 12.0f, 0.6f, 0.25f));
    cv::setNumThreads(std::max(4, threads));
    ASSERT_TRUE(pencilSketchMask(banded, source, 12.0f, 0.6f, 0.25f));
    cv::setNumThreads(threads);
    EXPECT_TRUE(sameMaskBytes(banded, alone));
}

TEST(PencilSketch, WritesOnlyWhatTheDestinationHolds)
{
    const SxImageAlphaByte source = ringsMask(40, 30);
    SxImageAlphaByte full(40, 30);
    ASSERT_TRUE(pencilSketchMask(full, source, 4.0f, 0.8f, 0.25f));

    SxImageAlphaByte smaller(15, 10);
    // The small destination must match the top left corner of the full sketch. Cropping the source
    // to 15 by 10 first would change the surroundings of pixels near the cut.
    ASSERT_TRUE(pencilSketchMask(smaller, source, 4.0f, 0.8f, 0.25f));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 15; ++x)
            ASSERT_EQ(smaller.getValue(x, y), full.getValue(x, y));

    SxImageAlphaByte larger = filledMask(50, 35, 9);
    ASSERT_TRUE(pencilSketchMask(larger, source, 4.0f, 0.8f, 0.25f));
    // Outside the 40 by 30 source the filler value 9 must survive, both to the right of it and
    // below it.
    for (int y = 0; y < 35; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ(larger.getValue(x, y), x < 40 && y < 30 ? full.getValue(x, y) : 9) << x << "," << y;
}

TEST(PencilSketch, RefusesControlsThatAreNotNumbers)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const SxImageAlphaByte source = ringsMask(20, 20);
    SxImageAlphaByte destination = filledMask(20, 20, 9);
    EXPECT_FALSE(pencilSketchMask(destination, source, nan, 1.0f, 0.25f));
    EXPECT_FALSE(pencilSketchMask(destination, source, 1.0f, inf, 0.25f));
    EXPECT_FALSE(pencilSketchMask(destination, source, 1.0f, 1.0f, nan));
    EXPECT_FALSE(pencilSketchMask(destination, SxImageAlphaByte(), 1.0f, 1.0f, 0.25f));
    // Each refused call had one bad input, a control or the empty source. The filler is still
    // intact after all four, so a refusal has to come before the first write.
    EXPECT_TRUE(everyByte(destination, 9));

    // Thin images keep every line shorter than the filter's order.
    SxImageAlphaByte thin = filledMask(2, 1, 90);
    EXPECT_TRUE(pencilSketchMask(thin, thin, 3.0f, 1.0f, 0.25f));
    EXPECT_TRUE(everyByte(thin, 255));
}
} // namespace pencil_sketch_test
