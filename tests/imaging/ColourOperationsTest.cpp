/*
 * Exercises the colour operations on byte and float rasters: Lab conversion, table blending,
 * luminance tints, gradient maps, tone curves, soft light, hue shifts, swatches and glow. A
 * typical test builds a tiny raster with known pixels, runs one operation and compares bytes,
 * often against the single-pixel form of the same operation. Packed colours come from opsArgb and
 * patterned rasters from opsFilled, so byte 0 of a pixel is alpha and bytes 1 to 3 are red, green
 * and blue. Rasters of unequal size are paired in several tests to fix what happens outside their
 * shared area.
 */
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxImageRgbaFloat.h"
#include "imaging/blend/detail/SxBlendTables.h"
#include "imaging/tone/SxColourGlow.h"
#include "imaging/colour/SxColourSpaces.h"
#include "imaging/colour/SxColourSwatches.h"
#include "imaging/tone/SxContrastCurve.h"
#include "imaging/tone/SxGradientMaps.h"
#include "imaging/colour/SxHueShifts.h"
#include "imaging/colour/SxLabImages.h"
#include "imaging/blend/SxLuminanceTints.h"
#include "imaging/colour/SxPixelColour.h"
#include "imaging/tone/SxRandomColourCurves.h"
#include "imaging/maths/SxSharedRandom.h"
#include "imaging/blend/SxSoftLight.h"
#include "core/SxPixelOps.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace
{
    // Alpha goes in the lowest byte, so on a little-endian machine the word lies in memory as
    // alpha, red, green, blue, the order the pixels[] checks index. Arguments must be 0 to 255: a
    // larger or negative one would spill into the channels above it.
    uint32_t opsArgb(int a, int r, int g, int b)
    {
        return (uint32_t) a | ((uint32_t) r << 8) | ((uint32_t) g << 16) | ((uint32_t) b << 24);
    }

    // Fills the raster with a repeatable pattern and hands back the same object. As 71 is odd, 256
    // successive bytes take 256 different values; the first pixel is 13, 84, 155, 226.
    SxImageRgbaBytes& opsFilled(SxImageRgbaBytes& image)
    {
        for (int i = 0; i < image.width * image.height * 4; ++i)
            image.pixels[i] = (uint8_t) ((i * 71 + 13) % 256);
        return image;
    }
}

TEST(LabImages, ByteEncodingAndClamping)
{
    SxImageRgbaBytes image(2, 1), lab(2, 1);
    image.setPixel(opsArgb(77, 255, 255, 255), 0, 0);
    image.setPixel(opsArgb(200, 0, 0, 0), 1, 0);
    toLabBytes(lab, image);
    // White has L just under 100 (99.998), and 99.998 x 2.55 = 254.99 is cut to 254, not rounded
    // to 255. The a and b channels are stored around 128, so the near-zero b of white may land on
    // 127 while black gives exactly 128.
    EXPECT_EQ(lab.getPixel(0, 0), opsArgb(77, 254, 128, 127));
    EXPECT_EQ(lab.getPixel(1, 0), opsArgb(200, 0, 128, 128));

    // The float form holds alpha and L, a, b of rgbToLab.
    SxImageRgbaFloat labFloat(2, 1);
    // Alpha keeps its 0 to 255 scale in the float raster, while rgbToLab takes colour channels
    // scaled to 0..1.
    toLabFloat(labFloat, image);
    float l, a, b;
    rgbToLab(&l, &a, &b, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(labFloat.getPixel(0, 0).v[0], 77.0f);
    EXPECT_EQ(labFloat.getPixel(0, 0).v[1], l);
    EXPECT_EQ(labFloat.getPixel(0, 0).v[3], b);

    // L above 100 stores 255; a negative alpha 0, a huge one 255.
    SxImageRgbaFloat bright(1, 1);
    // The float raster's setPixel takes alpha, L, a, b and then the position. Here alpha 400 and L
    // 130 are both past their ranges, and the result must be opaque white.
    bright.setPixel(400.0f, 130.0f, 0.0f, 0.0f, 0, 0);
    SxImageRgbaBytes back(1, 1);
    labFloatToRgba(back, bright);
    EXPECT_EQ(back.getPixel(0, 0), opsArgb(255, 255, 255, 255));
    // A plain cast of -3 to a byte could wrap to 253, so the clamp has to come before the
    // conversion.
    bright.setPixel(-3.0f, 50.0f, 0.0f, 0.0f, 0, 0);
    labFloatToRgba(back, bright);
    EXPECT_EQ(back.pixels[0], 0);

    // Round trip through bytes lands close to the colour.
    SxImageRgbaBytes colour(1, 1), encoded(1, 1), decoded(1, 1);
    // Storing Lab in bytes drops fractions, and the way back magnifies that loss, hence a
    // tolerance of 6 levels on the colour channels. The loop starts at 1 because alpha is not part
    // of this check.
    colour.setPixel(opsArgb(255, 200, 100, 50), 0, 0);
    toLabBytes(encoded, colour);
    labBytesToRgba(decoded, encoded);
    for (int c = 1; c < 4; ++c)
        EXPECT_NEAR(decoded.pixels[c], colour.pixels[c], 6) << c;
}

TEST(LabImages, PackedColourAndLightnessMasks)
{
    // The -42 is a marker: packedColourToLab fills slots 1 to 3 and must leave slot 0, the alpha
    // place of a Lab record, to the caller. The packed alpha of 10 is therefore not stored.
    float record[4] = { -42.0f, 0.0f, 0.0f, 0.0f };
    packedColourToLab(opsArgb(10, 255, 255, 255), record);
    EXPECT_EQ(record[0], -42.0f);
    EXPECT_NEAR(record[1], 99.998f, 1.0e-3f);

    SxImageRgbaFloat lab(3, 1);
    // One pixel in range and one past each end. L 50 becomes 50 / 100 x 255 = 127.5, cut to 127;
    // 150 is held at 255 and -5 at 0.
    lab.setPixel(255.0f, 50.0f, 1.0f, 2.0f, 0, 0);
    lab.setPixel(255.0f, 150.0f, 1.0f, 2.0f, 1, 0);
    lab.setPixel(255.0f, -5.0f, 1.0f, 2.0f, 2, 0);
    SxImageAlphaByte mask(3, 1);
    lightnessToMask(mask, lab);
    EXPECT_EQ(mask.pixels[0], 127);
    EXPECT_EQ(mask.pixels[1], 255);
    EXPECT_EQ(mask.pixels[2], 0);

    // The way back: 51 / 255 x 100 gives L = 20. The a, b and alpha values must survive, since
    // only lightness is replaced.
    mask.pixels[0] = 51;
    setLightnessFromMask(lab, mask);
    EXPECT_NEAR(lab.getPixel(0, 0).v[1], 20.0f, 1.0e-4f);
    EXPECT_EQ(lab.getPixel(0, 0).v[2], 1.0f);
    EXPECT_EQ(lab.getPixel(0, 0).v[0], 255.0f);
}

TEST(LabImages, SmallerRastersAreNeitherReadNorWrittenOutside)
{
    // Each pair: a larger and a smaller raster in both roles; the shared area
    // is converted and nothing outside any raster is touched (the sanitizer
    // build would report it).
    SxImageRgbaBytes big(6, 5), small(2, 3);
    opsFilled(big);
    opsFilled(small);
    SxImageRgbaFloat bigLab(6, 5), smallLab(2, 3);
    toLabFloat(smallLab, big);
    toLabFloat(bigLab, small);
    // Pixel (5, 4) lies beyond the 2 x 3 source, so its L is still 0 after the conversion.
    EXPECT_EQ(bigLab.getPixel(5, 4).v[1], 0.0f);
    SxImageRgbaBytes bigBytes(6, 5), smallBytes(3, 2);
    toLabBytes(smallBytes, big);
    toLabBytes(bigBytes, small);
    EXPECT_EQ(bigBytes.getPixel(5, 4), 0u);
    // These four calls have no value checks; they run the reverse conversions with the larger
    // raster once as source and once as destination.
    labFloatToRgba(small, bigLab);
    labFloatToRgba(big, smallLab);
    labBytesToRgba(small, bigBytes);
    labBytesToRgba(big, smallBytes);

    // Default-built rasters have no pixels, and the conversions must accept them as source and as
    // destination.
    SxImageRgbaBytes empty;
    SxImageRgbaFloat emptyLab;
    toLabFloat(bigLab, empty);
    toLabFloat(emptyLab, big);
    labFloatToRgba(empty, bigLab);
}

TEST(BlendTables, ValuesAndConcurrentFirstUse)
{
    // Both threads ask for the tables at once and must get the same object. Each writes its own
    // slot, and the joins come before the slots are read, so the test itself has no data race.
    const SxBlendTables* seen[2] = { nullptr, nullptr };
    std::thread first([&] { seen[0] = &SxBlendTables::get(); });
    std::thread second([&] { seen[1] = &SxBlendTables::get(); });
    first.join();
    second.join();
    EXPECT_EQ(seen[0], seen[1]);
    initBlendAndRampTables();
    const SxBlendTables& tables = SxBlendTables::get();
    EXPECT_EQ(&tables, seen[0]);
    EXPECT_EQ(tables.scale[255][200], 200);
    // The first index is the weight and the second the value: 200 x 128 / 255 = 100.39, stored as
    // 100. The complement table weights by what is left over, so weight 0 keeps 17 and weight 255
    // gives 0.
    EXPECT_EQ(tables.scale[128][200], (int) (200.0f * (128.0f / 255.0f)));
    EXPECT_EQ(tables.complement[0][17], 17);
    EXPECT_EQ(tables.complement[255][17], 0);
    EXPECT_FLOAT_EQ(tables.up[765], 510.0f);
    EXPECT_FLOAT_EQ(tables.down[765], 0.0f);

    // With source alpha 255 the colours are replaced outright, while the destination's own alpha
    // of 9 stays.
    uint8_t destination[4] = { 9, 10, 20, 30 };
    const uint8_t opaque[4] = { 255, 200, 100, 0 };
    blendPixelOverTable(destination, opaque);
    EXPECT_EQ(destination[0], 9);
    EXPECT_EQ(destination[1], 200);
    EXPECT_EQ(destination[3], 0);
    uint8_t kept[4] = { 9, 10, 20, 30 };
    blendPixelOverTableWithOpacity(kept, opaque, 0);
    EXPECT_EQ(kept[1], 10);
    blendPixelOverTableWithOpacity(kept, opaque, 9999); // held at full opacity
    // Full opacity still works out to weight 254 here, not 255, so a trace of the old value stays
    // in the sum. The scaled part is 200 x 254 / 255 = 199.2, stored as 199. The old value is 10
    // because the call with opacity 0 changed nothing.
    EXPECT_EQ(kept[1], tables.complement[254][10] + tables.scale[254][200]);
}

TEST(LuminanceTints, MidGreyTakesTheColourEndsStay)
{
    SxImageRgbaBytes image(3, 1);
    image.setPixel(opsArgb(255, 128, 128, 128), 0, 0);
    image.setPixel(opsArgb(90, 0, 0, 0), 1, 0);
    image.setPixel(opsArgb(255, 255, 255, 255), 2, 0);
    tintByLuminance(image, opsArgb(255, 255, 0, 0), 1.0f);
    // Mid grey takes almost the pure tint. The 1 left in green and blue fits a grey just past the
    // middle of the range, as 2 x 128 - 255 = 1. Black and white do not move, and the alpha of 90
    // is kept.
    EXPECT_EQ(image.getPixel(0, 0), opsArgb(255, 255, 1, 1));
    EXPECT_EQ(image.getPixel(1, 0), opsArgb(90, 0, 0, 0));
    EXPECT_EQ(image.getPixel(2, 0), opsArgb(255, 255, 255, 255));

    // A rectangle clipped to the image limits the tint.
    SxImageRgbaBytes grey(4, 1);
    grey.fill(opsArgb(255, 128, 128, 128));
    // The rectangle starts at column 2 and reaches outside the image on the other sides, so
    // columns 0 and 1 must stay grey.
    const SxRect lastTwo(2.0f, -5.0f, 50.0f, 5.0f);
    tintByLuminance(grey, opsArgb(255, 255, 0, 0), 1.0f, &lastTwo);
    EXPECT_EQ(grey.getPixel(1, 0), opsArgb(255, 128, 128, 128));
    EXPECT_EQ(grey.getPixel(3, 0), opsArgb(255, 255, 1, 1));

    // The single-pixel form agrees with the image form at full amount.
    uint8_t pixel[4] = { 255, 128, 128, 128 };
    tintPixelByLuminance(pixel, opsArgb(255, 255, 0, 0), 1.0f);
    EXPECT_NEAR(pixel[1], 255, 1);
    EXPECT_NEAR(pixel[2], 1, 1);
}

TEST(LuminanceTints, TableForms)
{
    // A tint whose own alpha is 0 has no effect, even at full amount.
    uint8_t untouched[4] = { 17, 40, 80, 120 };
    tintPixelBytesByLuminanceTable(untouched, opsArgb(0, 255, 0, 0), 1.0f);
    EXPECT_EQ(untouched[0], 17);
    EXPECT_EQ(untouched[1], 40);
    EXPECT_EQ(untouched[3], 120);

    // Amounts outside 0..1 stay inside the tables.
    for (float amount : { 5.0f, -2.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        uint8_t pixel[4] = { 17, 40, 80, 120 };
        tintPixelBytesByLuminanceTable(pixel, opsArgb(255, 255, 0, 0), amount);
        EXPECT_EQ(pixel[0], 17);
    }

    // Unlike the byte form above, this one does not keep the pixel's alpha: 30 becomes 255.
    uint8_t grey[4] = { 30, 128, 128, 128 };
    tintPixelByLuminanceTable(grey, opsArgb(255, 255, 0, 0));
    EXPECT_EQ(grey[0], 255);
    EXPECT_GT(grey[1], 250);
    EXPECT_LT(grey[2], 5);

    SxImageRgbaBytes dark(1, 1);
    // Darkness is the weight here, so black at full amount takes the colour exactly, and alpha 200
    // stays.
    dark.setPixel(opsArgb(200, 0, 0, 0), 0, 0);
    tintTowardColourByDarkness(dark, opsArgb(255, 10, 20, 30), 1.0f);
    EXPECT_EQ(dark.getPixel(0, 0), opsArgb(200, 10, 20, 30));
}

TEST(GradientMaps, FiveColoursAndShortOrLongLists)
{
    const std::vector<uint32_t> five = { opsArgb(255, 10, 0, 0), opsArgb(255, 0, 90, 0), opsArgb(255, 0, 0, 200),
                                         opsArgb(255, 50, 50, 50), opsArgb(128, 250, 240, 230) };
    // Four segments of 51 steps plus the end point give 4 x 51 + 1 = 205 entries, with the given
    // colours at 0, 51, 102, 153 and 204.
    const auto ramp = fiveColourGradientRamp(five);
    ASSERT_EQ(ramp.size(), 205u);
    EXPECT_EQ(ramp[0], five[0]);
    EXPECT_EQ(ramp[51], five[1]);
    EXPECT_EQ(ramp[204], five[4]);

    SxImageRgbaBytes image(2, 1);
    image.setPixel(opsArgb(255, 0, 0, 0), 0, 0);
    image.setPixel(opsArgb(255, 255, 255, 255), 1, 0);
    applyFiveColourGradientMap(five, image);
    EXPECT_EQ(image.getPixel(0, 0), five[0]);
    // Luminance 0 to 255 is spread over the 205 entries, so white lands on the last. Alpha comes
    // from the ramp as well: the source pixel had 255, but the last colour has 128.
    EXPECT_EQ(image.getPixel(1, 0), ramp.back());

    // Four colours leave the image as it is; a sixth is not used.
    SxImageRgbaBytes kept(1, 1);
    kept.setPixel(opsArgb(1, 2, 3, 4), 0, 0);
    applyFiveColourGradientMap({ five[0], five[1], five[2], five[3] }, kept);
    EXPECT_EQ(kept.getPixel(0, 0), opsArgb(1, 2, 3, 4));
    auto six = five;
    six.push_back(opsArgb(255, 1, 1, 1));
    EXPECT_EQ(fiveColourGradientRamp(six), ramp);

    SxImageRgbaBytes twoColours(1, 1);
    twoColours.setPixel(opsArgb(99, 255, 255, 255), 0, 0);
    // The two-colour map differs in that it keeps the pixel's alpha, 99.
    gradientMapTwoColours(twoColours, opsArgb(255, 0, 0, 0), opsArgb(255, 10, 20, 30));
    EXPECT_EQ(twoColours.getPixel(0, 0), opsArgb(99, 10, 20, 30));
}

TEST(RandomColourCurves, SeededAndShaped)
{
    std::array<uint8_t, 256> r1, g1, b1, r2, g2, b2;
    // The first number is the seed, and equal seeds and amounts must give equal curves, since the
    // pixel and image forms below are compared with these arrays.
    buildRandomColourCurves(42, 1.0f, 0.5f, 1.0f, r1.data(), g1.data(), b1.data());
    buildRandomColourCurves(42, 1.0f, 0.5f, 1.0f, r2.data(), g2.data(), b2.data());
    EXPECT_EQ(r1, r2);
    EXPECT_EQ(g1, g2);
    EXPECT_EQ(b1, b2);
    EXPECT_EQ(r1[0], 0);
    EXPECT_EQ(g1[0], 0);

    // Entry 127 moves by almost the whole amplitude.
    const double amplitude = ((double) seededRandomFloat(0, 42) * 0.7 - 0.35) * 128.0;
    EXPECT_NEAR((double) r1[127] - 127.0, amplitude, 1.5);

    // The pixel and image forms apply the same curves; alpha stays.
    uint8_t pixel[4] = { 33, 127, 127, 127 };
    applyRandomColourCurvesToPixel(pixel, 42, 1.0f, 0.5f, 1.0f);
    EXPECT_EQ(pixel[0], 33);
    EXPECT_EQ(pixel[1], r1[127]);
    EXPECT_EQ(pixel[2], g1[127]);
    SxImageRgbaBytes source(1, 1), destination(2, 1);
    source.setPixel(opsArgb(33, 127, 127, 127), 0, 0);
    // Filling with 5 first shows whether the second pixel is written. It lies outside the source,
    // so it is treated as transparent black: alpha 0 and entry 0 of the three curves.
    destination.fill(opsArgb(5, 5, 5, 5));
    applyRandomColourCurves(destination, source, 42, 1.0f, 0.5f, 1.0f);
    EXPECT_EQ(destination.pixels[1], r1[127]);
    EXPECT_EQ(destination.getPixel(1, 0), opsArgb(0, r1[0], g1[0], b1[0])); // outside the source

    std::array<uint8_t, 256> flat;
    // A NaN amount counts as no change, which gives the identity curve, and null is accepted for
    // the curves the caller does not want.
    buildRandomColourCurves(42, std::numeric_limits<float>::quiet_NaN(), 0, 0, flat.data(), nullptr, nullptr);
    for (int v = 0; v < 256; ++v)
        ASSERT_EQ(flat[(size_t) v], v);
}

TEST(ContrastCurve, IdentityClampAndBlack)
{
    // 16 x 4 pixels are 256 bytes, so the pattern holds each byte value exactly once.
    SxImageRgbaBytes source(16, 4);
    opsFilled(source);
    // clone hands over a new raster that the caller owns, hence the unique_ptr. With the last two
    // settings at 0 the curve is the identity, whatever the 0.7 before them.
    std::unique_ptr<SxImageRgbaBytes> identity(source.clone());
    adjustBrightnessContrastCurve(*identity, 0.7f, 0.0f, 0.0f);
    EXPECT_TRUE(identity->isEqualTo(source));

    std::unique_ptr<SxImageRgbaBytes> one(source.clone()), almost(source.clone());
    // Contrast 1 must act as 0.99, so both rasters have to end up equal.
    adjustBrightnessContrastCurve(*one, 0.0f, 0.2f, 1.0f);
    adjustBrightnessContrastCurve(*almost, 0.0f, 0.2f, 0.99f);
    EXPECT_TRUE(one->isEqualTo(*almost));

    std::unique_ptr<SxImageRgbaBytes> black(source.clone());
    adjustBrightnessContrastCurve(*black, 0.0f, -1.0f, 0.0f);
    for (int i = 0; i < 16 * 4; ++i)
    {
        // Brightness -1 clears the colours but leaves the patterned alpha.
        EXPECT_EQ(black->pixels[i * 4], source.pixels[i * 4]);
        for (int c = 1; c < 4; ++c)
            ASSERT_EQ(black->pixels[i * 4 + c], 0);
    }

    // Brightness beyond 1 is held at 1: white, not wrapped bytes.
    std::unique_ptr<SxImageRgbaBytes> white(source.clone());
    adjustBrightnessContrastCurve(*white, 0.0f, 3.0f, 0.0f);
    for (int i = 0; i < 16 * 4; ++i)
        ASSERT_EQ(white->pixels[i * 4 + 1], 255);
}

TEST(SoftLight, MaskedColourAndImageBlends)
{
    SxImageRgbaBytes image(2, 1), out(2, 1);
    image.setPixel(opsArgb(77, 200, 128, 0), 0, 0);
    image.setPixel(opsArgb(255, 255, 10, 128), 1, 0);
    SxImageAlphaByte zero(2, 1);
    // A mask of 0 shuts out the green colour but does not skip the blend: the pixel goes through
    // soft light with mid grey, which is why 200 turns into 201. Blending with a plain 128 image
    // gives the same colours. Alpha differs between the two: the image's 77 here, the base's 255
    // there.
    softLightColourThroughMask(out, image, zero, opsArgb(255, 0, 255, 0));
    EXPECT_EQ(out.getPixel(0, 0), opsArgb(77, 201, 128, 0));
    SxImageRgbaBytes grey(2, 1), threePasses(2, 1);
    grey.fill(opsArgb(255, 128, 128, 128));
    softLightBlendImages(threePasses, image, grey);
    for (int c = 1; c < 4; ++c)
        EXPECT_EQ(out.pixels[4 + c], threePasses.pixels[4 + c]) << c;
    EXPECT_EQ(threePasses.pixels[0], 255); // the base's alpha

    // A smaller base reads as transparent black outside itself.
    SxImageRgbaBytes smallBase(1, 1), blended(2, 1);
    smallBase.fill(opsArgb(255, 128, 128, 128));
    softLightBlendImages(blended, image, smallBase);
    EXPECT_EQ(blended.pixels[4], 0);
    // Byte 6 is the green of the second pixel, 10 in the image. With no base pixel there, the
    // three soft-light passes run against 0, each feeding the next.
    EXPECT_EQ(blended.pixels[6], softLightBytes(softLightBytes(softLightBytes(10, 0), 0), 0));
}

TEST(SoftLight, BlendWithBlurAndTintOverTheSharedArea)
{
    SxImageRgbaBytes top(3, 2), blurred(2, 2);
    opsFilled(top);
    opsFilled(blurred);
    // Column 2 is beyond the 2-wide blurred raster, so this pixel must come through unchanged.
    const uint32_t outside = top.getPixel(2, 1);
    blendWithBlurAndTint(top, blurred, 0.3f, opsArgb(255, 255, 0, 0), 0.0f);
    EXPECT_EQ(top.getPixel(2, 1), outside);

    // Amount 1 and no tint: the result is the blurred pixel as it was.
    SxImageRgbaBytes sharp(1, 1), soft(1, 1);
    sharp.setPixel(opsArgb(255, 10, 20, 30), 0, 0);
    soft.setPixel(opsArgb(200, 100, 110, 120), 0, 0);
    blendWithBlurAndTint(sharp, soft, 1.0f, opsArgb(255, 0, 0, 0), 0.0f);
    EXPECT_EQ(sharp.getPixel(0, 0), opsArgb(200, 100, 110, 120));
}

TEST(HueShifts, HueByteMovesByAHundredPerUnit)
{
    const uint8_t colours[][4] = { { 255, 200, 30, 30 }, { 128, 10, 200, 90 }, { 255, 40, 60, 250 } };
    for (const auto& colour : colours)
    {
        // After rgbToHlsPixel byte 1 is hue, byte 2 lightness and byte 3 saturation. The expected
        // pixel goes through the same byte conversions, so the comparison can be exact; hue wraps,
        // so 200 + 100 becomes 44.
        uint8_t hls[4] = { colour[0], colour[1], colour[2], colour[3] };
        rgbToHlsPixel(hls);
        uint8_t shifted[4] = { colour[0], colour[1], colour[2], colour[3] };
        shiftPixelHue(shifted, 1.0f);
        uint8_t expected[4] = { hls[0], (uint8_t) ((hls[1] + 100) % 256), hls[2], hls[3] };
        hlsToRgbPixel(expected);
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(shifted[c], expected[c]);

        uint8_t saturated[4] = { colour[0], colour[1], colour[2], colour[3] };
        shiftPixelHueAndSaturation(saturated, 0.0f, -1.0f); // saturation 0: grey
        EXPECT_EQ(saturated[1], saturated[2]);
        EXPECT_EQ(saturated[2], saturated[3]);
        uint8_t lightened[4] = { colour[0], colour[1], colour[2], colour[3] };
        shiftPixelHueAndLightness(lightened, 0.5f, 1.0f); // lightness 255: white
        EXPECT_EQ(lightened[1], 255);
        EXPECT_EQ(lightened[3], 255);
    }

    // The image form copies each result into a second image of its size.
    SxImageRgbaBytes image(3, 2), second(2, 2);
    opsFilled(image);
    // The second raster is one column narrower, so column 2 is outside the shared area. The first
    // pixel is copied out before shiftHue changes the image in place.
    const uint32_t outside = image.getPixel(2, 0);
    uint8_t firstPixel[4];
    image.getPixelBytes(firstPixel, 0, 0);
    shiftPixelHue(firstPixel, -0.4f);
    shiftHue(image, second, -0.4f);
    EXPECT_EQ(image.getPixel(0, 0), loadPixelWord(firstPixel));
    EXPECT_EQ(second.getPixel(0, 0), image.getPixel(0, 0));
    EXPECT_EQ(image.getPixel(2, 0), outside);
}

TEST(ColourSwatchesAndGlow, SwatchGridAndGlowOnLightPixels)
{
    SxImageRgbaBytes image(40, 40);
    drawColourSwatches(image, std::vector<uint32_t>(12, 0u));
    // The second call draws over the first, so its three colours must show where the twelve zero
    // colours were drawn.
    drawColourSwatches(image, { opsArgb(255, 1, 0, 0), opsArgb(255, 2, 0, 0), opsArgb(255, 3, 0, 0) });
    EXPECT_EQ(image.getPixel(0, 0), opsArgb(255, 1, 0, 0));
    EXPECT_EQ(image.getPixel(1, 3), opsArgb(255, 2, 0, 0)); // the second square, cell 2
    EXPECT_EQ(image.getPixel(0, 5), opsArgb(255, 3, 0, 0));

    // Three blurs of radius 2 spread the glow six pixels at most.
    SxImageRgbaBytes dark(21, 21);
    dark.fill(opsArgb(255, 0, 0, 0));
    dark.setPixel(opsArgb(255, 255, 255, 255), 10, 10);
    // Source and destination are the same raster, so the glow must be derived from the light pixel
    // before it is overwritten.
    addColourGlow(dark, dark, opsArgb(255, 0, 255, 0), 0.2f, 2.0f, 1.0f);
    EXPECT_GT(dark.pixels[(10 * 21 + 9) * 4 + 2], 0); // green beside the light pixel
    EXPECT_EQ(dark.getPixel(0, 20), opsArgb(255, 0, 0, 0));
    // Row 3 is seven pixels from the light one at row 10, just past the reach of 3 x 2 = 6.
    EXPECT_EQ(dark.getPixel(10, 3), opsArgb(255, 0, 0, 0));
    SxImageRgbaBytes empty;
    addColourGlow(empty, empty, opsArgb(255, 0, 255, 0), 0.2f, 2.0f, 1.0f);
}

TEST(LabImages, RastersMatchTheSingleColourFormulas)
{
    // Every byte value through the raster road and through rgbToLab.
    SxImageRgbaBytes ramp(256, 1);
    // Red rises, green falls and blue steps by 7, which is odd, so each channel passes through all
    // 256 values. The floats are compared exactly, so any faster path in toLabFloat must give the
    // same bits as rgbToLab.
    for (int v = 0; v < 256; ++v)
        ramp.setPixel(opsArgb(255, v, 255 - v, (v * 7) % 256), v, 0);
    SxImageRgbaFloat lab(256, 1);
    toLabFloat(lab, ramp);
    for (int v = 0; v < 256; ++v)
    {
        float l, a, b;
        rgbToLab(&l, &a, &b, (float) v / 255.0f, (float) (255 - v) / 255.0f, (float) ((v * 7) % 256) / 255.0f);
        const auto pixel = lab.getPixel(v, 0);
        ASSERT_EQ(pixel.v[1], l) << v;
        ASSERT_EQ(pixel.v[2], a) << v;
        ASSERT_EQ(pixel.v[3], b) << v;
    }
}
