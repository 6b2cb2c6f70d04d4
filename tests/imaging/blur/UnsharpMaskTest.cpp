/*
 * Tests the unsharp mask on four-channel images and on alpha masks, in the form that takes a
 * double radius and the fractional form. Expected bytes are built from boxBlur and the formula s +
 * (s - b) * amount, then compared with the filters' output. Other tests look at flat input, a hard
 * step, radii between whole numbers, refused input and destinations of another size. The noise
 * comes from a shared generator that is seeded again for each image, so equal seeds give equal
 * images.
 */
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/blur/SxBoxBlur.h"
#include "imaging/blur/SxUnsharpMask.h"
#include "imaging/maths/SxSharedRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace unsharpmasktest
{
SxImageRgbaBytes seededImage(int w, int h, int32_t seed)
{
    SxImageRgbaBytes image(w, h);
    seedSharedRandom(seed);
    // The product must stay below 256 to fit a byte, which needs sharedRandomFloat to stay below
    // 1.
    for (size_t i = 0; i < (size_t) w * h * 4; ++i)
        image.pixels[i] = (uint8_t) (sharedRandomFloat() * 256.0f);
    return image;
}

SxImageAlphaByte seededMask(int w, int h, int32_t seed)
{
    SxImageAlphaByte mask(w, h);
    seedSharedRandom(seed);
    for (size_t i = 0; i < (size_t) w * h; ++i)
        mask.pixels[i] = (uint8_t) (sharedRandomFloat() * 256.0f);
    return mask;
}

std::vector<uint8_t> bytes(const SxImageRgbaBytes& image)
{
    // Two pointers in braces select the vector's range constructor, as a pointer doesn't convert
    // to uint8_t. The result is a copy of the pixels.
    return { image.pixels, image.pixels + (size_t) image.width * image.height * 4 };
}

std::vector<uint8_t> bytes(const SxImageAlphaByte& mask)
{
    return { mask.pixels, mask.pixels + (size_t) mask.width * mask.height };
}

// Cuts the fraction off first and clamps afterwards. With s = 10, b = 15 and amount 0.5 the value
// 7.5 becomes 7; with s = 200, b = 100 and amount 1 the value 300 becomes 255. Without the clamp,
// values outside 0 to 255 would not survive the cast to a byte.
uint8_t sharpened(double s, double b, double amount)
{
    return (uint8_t) std::clamp((double) (int) (s + (s - b) * amount), 0.0, 255.0);
}

// s + (s - b) x amount for every byte, b given.
std::vector<uint8_t> expectedSharpening(const std::vector<uint8_t>& s, const std::vector<uint8_t>& b, double amount)
{
    std::vector<uint8_t> out(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        out[i] = sharpened(s[i], b[i], amount);
    return out;
}

TEST(UnsharpMaskTest, AmountZeroCopiesAndAConstantImageStays)
{
    const auto image = seededImage(31, 17, 9);
    const auto mask = seededMask(17, 31, 10);
    SxImageRgbaBytes imageOut(31, 17);
    SxImageAlphaByte maskOut(17, 31);
    // With amount 0 the term (s - b) * amount vanishes, so the output equals the source whatever
    // the blur gives.
    unsharpMaskRgba(imageOut, image, 2.0, 0.0);
    unsharpMaskAlpha(maskOut, mask, 2.0, 0.0);
    EXPECT_EQ(bytes(imageOut), bytes(image));
    EXPECT_EQ(bytes(maskOut), bytes(mask));

    SxImageRgbaBytes flat(20, 10);
    // The four channels hold different values, so a mix-up between them would show.
    flat.fill(0x80402010u);
    SxImageAlphaByte flatMask(20, 10);
    std::fill(flatMask.pixels, flatMask.pixels + 200, (uint8_t) 93);
    for (double amount : { 0.5, 1.0, 3.0 })
    {
        SxImageRgbaBytes out(20, 10);
        SxImageAlphaByte outMask(20, 10);
        unsharpMaskRgba(out, flat, 4.0, amount);
        unsharpMaskAlpha(outMask, flatMask, 4.0, amount);
        EXPECT_EQ(bytes(out), bytes(flat)) << amount;
        EXPECT_EQ(bytes(outMask), bytes(flatMask)) << amount;
        unsharpMaskRgbaFractional(out, flat, (float) amount, 2.5f);
        unsharpMaskAlphaFractional(outMask, flatMask, (float) amount, 2.5f);
        EXPECT_EQ(bytes(out), bytes(flat)) << amount;
        EXPECT_EQ(bytes(outMask), bytes(flatMask)) << amount;
    }
}

TEST(UnsharpMaskTest, SharpensEveryByteAgainstTheBoxBlurOfOnePointSevenFiveTimesTheRadius)
{
    const auto image = seededImage(40, 23, 21);
    SxImageRgbaBytes blurred(40, 23);
    // The radius of 2.0 passed to the filter corresponds to a box blur of 2.0 * 1.75 = 3.5.
    boxBlur(blurred, image, 3.5f);
    const auto expected = expectedSharpening(bytes(image), bytes(blurred), 1.0);

    SxImageRgbaBytes out(40, 23);
    unsharpMaskRgba(out, image, 2.0, 1.0);
    EXPECT_EQ(bytes(out), expected);
    // The same seed rebuilds the same image, now used as source and destination at once. The
    // result would differ if the filter read pixels it had already overwritten.
    auto inPlace = seededImage(40, 23, 21);
    unsharpMaskRgba(inPlace, inPlace, 2.0, 1.0);
    EXPECT_EQ(bytes(inPlace), expected);

    const auto mask = seededMask(23, 40, 22);
    SxImageAlphaByte maskBlur(23, 40);
    boxBlur(maskBlur, mask, 3.5f);
    SxImageAlphaByte maskOut(23, 40);
    unsharpMaskAlpha(maskOut, mask, 2.0, 1.0);
    EXPECT_EQ(bytes(maskOut), expectedSharpening(bytes(mask), bytes(maskBlur), 1.0));
}

TEST(UnsharpMaskTest, AnAlphaStepIsSharpenedLikeTheColours)
{
    // Alpha 100 on the left half, 200 on the right; colours the same step.
    SxImageRgbaBytes step(16, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const uint32_t v = x < 8 ? 100u : 200u;
            step.setPixel(v | (v << 8) | (v << 16) | (v << 24), x, y);
        }
    SxImageRgbaBytes out(16, 6);
    unsharpMaskRgba(out, step, 2.0, 1.0);
    for (int c = 0; c < 4; ++c)
    {
        SCOPED_TRACE(c);
        // Columns 7 and 8 are the last of 100 and the first of 200. Blurring pulls both towards
        // the other side, so sharpening pushes them apart: a blurred value of 140 at column 7
        // would give 100 + (100 - 140) = 60. Column 0 is too far from the step for the blur to
        // reach.
        EXPECT_LT(out.getRow(3)[7 * 4 + c], 100);
        EXPECT_GT(out.getRow(3)[8 * 4 + c], 200);
        EXPECT_EQ(out.getRow(3)[0 * 4 + c], 100) << "far from the step";
    }
}

TEST(UnsharpMaskTest, FractionalFormsMixTheBlursOfTheNeighbouringWholeRadii)
{
    const auto image = seededImage(36, 28, 31);
    SxImageRgbaBytes blur3(36, 28);
    boxBlur(blur3, image, 3.0f);
    SxImageRgbaBytes whole(36, 28);
    unsharpMaskRgbaFractional(whole, image, 0.8f, 3.0f);
    // Red, green and blue in single precision against the plain blur; alpha
    // is the source's.
    const auto got = bytes(whole);
    for (size_t i = 0; i < got.size(); ++i)
    {
        // The sum is done in float, as the same formula in double could cut to a different whole
        // number and break the exact comparison.
        const float s = image.pixels[i];
        const float value = s + (s - (float) blur3.pixels[i]) * 0.8f;
        // Byte 0 of each pixel is alpha, which this form passes through, while unsharpMaskRgba
        // sharpens it too.
        const uint8_t want = i % 4 == 0 ? image.pixels[i] : (uint8_t) std::clamp((float) (int) value, 0.0f, 255.0f);
        ASSERT_EQ(got[i], want) << i;
    }

    SxImageRgbaBytes two(36, 28), fractional(36, 28);
    unsharpMaskRgbaFractional(two, image, 0.8f, 2.0f);
    unsharpMaskRgbaFractional(fractional, image, 0.8f, 2.25f);
    for (size_t i = 0; i < got.size(); ++i)
    {
        // Radius 2.25 mixes the blurs of radii 2 and 3, so each byte must lie between the two
        // whole-radius results. The slack of 1 on both sides allows for rounding.
        const int lo = std::min(two.pixels[i], whole.pixels[i]);
        const int hi = std::max(two.pixels[i], whole.pixels[i]);
        ASSERT_GE(fractional.pixels[i] + 1, lo) << i;
        ASSERT_LE(fractional.pixels[i] - 1, hi) << i;
    }

    // The mask form at a whole radius uses that one blur exactly.
    const auto mask = seededMask(28, 36, 32);
    SxImageAlphaByte maskBlur(28, 36);
    boxBlur(maskBlur, mask, 3.0f);
    SxImageAlphaByte maskOut(28, 36);
    unsharpMaskAlphaFractional(maskOut, mask, 1.5f, 3.0f);
    for (size_t i = 0; i < (size_t) 28 * 36; ++i)
    {
        const float s = mask.pixels[i];
        const float value = s + (s - (float) maskBlur.pixels[i]) * 1.5f;
        const uint8_t want = (uint8_t) std::clamp((float) (int) value, 0.0f, 255.0f);
        ASSERT_EQ(maskOut.pixels[i], want) << i;
    }
}

TEST(UnsharpMaskTest, BadInputChangesNothingAndOtherSizesGetTheSharedArea)
{
    const auto image = seededImage(12, 8, 41);
    SxImageRgbaBytes out(12, 8);
    // The known filler shows whether any of the refused calls below wrote to out.
    out.fill(0x01020304u);
    const auto untouched = bytes(out);
    SxImageRgbaBytes empty;
    unsharpMaskRgba(out, empty, 2.0, 1.0);
    unsharpMaskRgba(empty, image, 2.0, 1.0);
    unsharpMaskRgba(out, image, 2.0, std::nan(""));
    unsharpMaskRgbaFractional(out, image, std::nanf(""), 2.0f);
    unsharpMaskRgbaFractional(empty, image, 1.0f, 2.0f);
    EXPECT_EQ(bytes(out), untouched);

    // Radii of 0 or less, or NaN, copy.
    for (double radius : { 0.0, -3.0, std::nan("") })
    {
        // The amount of 2 would alter this noise if any blurring took place, so equal bytes mean
        // that the radius alone led to a plain copy.
        SCOPED_TRACE(radius);
        SxImageRgbaBytes copy(12, 8);
        unsharpMaskRgba(copy, image, radius, 2.0);
        EXPECT_EQ(bytes(copy), bytes(image));
        SxImageRgbaBytes fractionalCopy(12, 8);
        unsharpMaskRgbaFractional(fractionalCopy, image, 2.0f, (float) radius);
        EXPECT_EQ(bytes(fractionalCopy), bytes(image));
    }

    // A smaller and a larger destination: the shared area, nothing past it.
    SxImageRgbaBytes full(12, 8);
    // The small result must be the top left part of this full one. Its last columns and rows
    // therefore still depend on source pixels beyond the destination's edge, and cropping the
    // source before the blur would break that.
    unsharpMaskRgba(full, image, 1.0, 1.0);
    SxImageRgbaBytes small(5, 3), large(20, 10);
    large.fill(0x55555555u);
    unsharpMaskRgba(small, image, 1.0, 1.0);
    unsharpMaskRgba(large, image, 1.0, 1.0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
        {
            // The small image has just 5 x 3 pixels, so it is read within those bounds alone.
            if (x < 5 && y < 3)
            {
                ASSERT_EQ(small.getPixel(x, y), full.getPixel(x, y));
            }
            ASSERT_EQ(large.getPixel(x, y), x < 12 && y < 8 ? full.getPixel(x, y) : 0x55555555u) << x << ", " << y;
        }

    // No bytes are compared here: the two calls have an empty source and an empty destination and
    // simply have to return.
    SxImageAlphaByte maskOut(4, 4), emptyMask;
    unsharpMaskAlphaFractional(maskOut, emptyMask, 1.0f, 2.0f);
    unsharpMaskAlpha(emptyMask, maskOut, 1.0, 1.0);
}
} // namespace unsharpmasktest
