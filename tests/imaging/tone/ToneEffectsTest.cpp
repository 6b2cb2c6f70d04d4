/*
 * Tests the toning of shadows, highlights and midtones at two levels: functions for one pixel,
 * which take their mask bytes as arguments, and image functions, which read a source and write a
 * destination of the same size. Two tables wrap the functions of each level behind one signature,
 * so that rules such as grey staying grey run over each entry, and an operation added to a table
 * is covered by those loops. Separate tests pin down the mask of a tonal range and worked values
 * for single pixels. The test images come from fixed seeds or formulas, and the expected bytes
 * mostly follow from the numbers in the comments.
 */
#include "imaging/tone/SxToneEffects.h"

#include "imaging/tone/SxBrightnessContrast.h"
#include "imaging/tone/SxLevels.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace toneEffectsTest
{
    // Alpha is the lowest byte, followed by red, green and blue. The arguments are not masked, so
    // a value outside 0 to 255 would spill into the neighbouring channels.
    uint32_t toneArgb(int a, int r, int g, int b)
    {
        return (uint32_t) a | ((uint32_t) r << 8) | ((uint32_t) g << 16) | ((uint32_t) b << 24);
    }

    // Channel 0 is alpha and 1 to 3 are red, green and blue, which is why the colour loops below
    // run from 1.
    int toneChannel(uint32_t pixel, int c)
    {
        return (int) ((pixel >> (8 * c)) & 255);
    }

    // Alpha does not count: only the three colours have to be equal.
    bool toneIsGrey(uint32_t pixel)
    {
        return toneChannel(pixel, 1) == toneChannel(pixel, 2) && toneChannel(pixel, 2) == toneChannel(pixel, 3);
    }

    // Opaque seeded colours with smooth light and dark regions, so the
    // lightness masks cover shadows, midtones and highlights.
    SxImageRgbaBytes toneSeededImage(unsigned seed, int w = 48, int h = 40)
    {
        // The brightness climbs from 0 at the left edge to 255 at the right, and w must be at
        // least 2 because of the division by w - 1.
        SxImageRgbaBytes image(w, h);
        std::mt19937 random(seed);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const int base = (x * 255) / (w - 1);
                // Adds -30 to 30 for each channel on its own, so the pixels are coloured; the
                // clamp matters near both edges, where the base is close to 0 or 255.
                auto jitter = [&] { return std::clamp(base + (int) (random() % 61) - 30, 0, 255); };
                image.setPixel(toneArgb(255, jitter(), jitter(), jitter()), x, y);
            }
        return image;
    }

    SxImageRgbaBytes toneGreyImage(int w = 64, int h = 16)
    {
        SxImageRgbaBytes image(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // Each row starts 7 steps further along the ramp, and the divisor is larger than
                // the highest x + 7y. At 64 x 16 the last pixel gives 168 x 255 / 176 = 243, so
                // the greys stay below 255.
                const int v = ((x + y * 7) * 255) / (w + h * 7);
                image.setPixel(toneArgb(255, v, v, v), x, y);
            }
        return image;
    }

    std::vector<uint32_t> toneSeededPixels(unsigned seed, int count)
    {
        std::mt19937 random(seed);
        std::vector<uint32_t> pixels;
        for (int i = 0; i < count; ++i)
            pixels.push_back(toneArgb(255, (int) (random() & 255), (int) (random() & 255), (int) (random() & 255)));
        return pixels;
    }

    using TonePixelOperation = std::function<uint32_t(uint32_t pixel, uint8_t first, uint8_t second, float strength)>;

    struct NamedTonePixelOperation
    {
        std::string name;
        TonePixelOperation apply;
    };

    std::vector<NamedTonePixelOperation> tonePixelOperations()
    {
        // The two bytes mean something else for each function, for instance the overlay and then
        // the weight for the shadows. contrastTonalEndsPixel needs only one and ignores the
        // second.
        return {
            { "toneShadowsPixel", [](uint32_t p, uint8_t m, uint8_t v, float s) { return toneShadowsPixel(p, m, v, s, 1.3f); } },
            { "toneHighlightsPixel", [](uint32_t p, uint8_t e, uint8_t c, float s) { return toneHighlightsPixel(p, e, c, s, 1.3f); } },
            { "overlayShadowsPixel", [](uint32_t p, uint8_t g, uint8_t v, float s) { return overlayShadowsPixel(p, g, v, s); } },
            { "contrastTonalEndsPixel", [](uint32_t p, uint8_t v, uint8_t, float s) { return contrastTonalEndsPixel(p, v, s); } },
        };
    }

    using ToneImageOperation = std::function<bool(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source)>;

    struct NamedToneImageOperation
    {
        std::string name;
        ToneImageOperation apply;
    };

    std::vector<NamedToneImageOperation> toneImageOperations()
    {
        // The strengths are fixed and well above 0, because one test expects each entry to change
        // a coloured image.
        return {
            { "toneShadowsHighlights", [](SxImageRgbaBytes& d, const SxImageRgbaBytes& s) { return toneShadowsHighlights(d, s, 0.8f, 0.7f, 1.2f); } },
            { "toneHighlights", [](SxImageRgbaBytes& d, const SxImageRgbaBytes& s) { return toneHighlights(d, s, 1.2f); } },
            { "overlayShadows", [](SxImageRgbaBytes& d, const SxImageRgbaBytes& s) { return overlayShadows(d, s, 0.9f); } },
            { "toneAfterLevels", [](SxImageRgbaBytes& d, const SxImageRgbaBytes& s) { return toneAfterLevels(d, s, 0.8f, 0.7f, 1.2f); } },
            { "toneAndBlendMidtones", [](SxImageRgbaBytes& d, const SxImageRgbaBytes& s) { return toneAndBlendMidtones(d, s, 0.8f, 0.7f, 1.2f); } },
            { "toneAndSharpen", [](SxImageRgbaBytes& d, const SxImageRgbaBytes& s) { return toneAndSharpen(d, s, 0.8f, 0.7f, 1.5f, 0.6f); } },
        };
    }
}

using namespace toneEffectsTest;

TEST(ToneEffects, TonalRangeMaskIsFullInsideTheRangeAndRampsOverTheSoftness)
{
    SxImageRgbaBytes means(256, 1);
    // One grey per column, so the mean of column m is m itself.
    for (int m = 0; m < 256; ++m)
        means.setPixel(toneArgb(255, m, m, m), m, 0);
    SxImageAlphaByte mask(256, 1);
    ASSERT_TRUE(tonalRangeMask(mask, means, 125, 175, 55.0f));

    for (int m = 0; m < 256; ++m)
    {
        const int value = mask.getValue(m, 0);
        // The ramp reaches 0 at a distance of 55, the softness: 125 - 55 = 70 and 175 + 55 = 230.
        if (m <= 70 || m >= 230)
            EXPECT_EQ(value, 0) << m;
        else if (m >= 125 && m <= 175)
            EXPECT_EQ(value, 255) << m;
        else
        {
            // Right beside the range, at 124, the distance is 1 and the mask is 255 x 54 / 55 =
            // 250.4, kept as 250. At 71 it is 255 / 55 = 4.6, kept as 4, so the ramp stays
            // strictly between 0 and 255.
            const int distance = m < 125 ? 125 - m : m - 175;
            EXPECT_EQ(value, (int) (255.0f * (1.0f - (float) distance / 55.0f))) << m;
            EXPECT_GT(value, 0) << m;
            EXPECT_LT(value, 255) << m;
        }
    }
    // The rising and falling ramps mirror each other around the range.
    for (int step = 1; step < 55; ++step)
        EXPECT_EQ(mask.getValue(125 - step, 0), mask.getValue(175 + step, 0)) << step;

    // The mean of unequal channels: (124 + 125 + 126) / 3 is 125, inside;
    // (124 + 124 + 125) / 3 = 124.33 is truncated to 124, on the ramp.
    SxImageRgbaBytes mixed(1, 1);
    mixed.setPixel(toneArgb(255, 124, 125, 126), 0, 0);
    SxImageAlphaByte one(1, 1);
    ASSERT_TRUE(tonalRangeMask(one, mixed, 125, 175, 55.0f));
    EXPECT_EQ(one.getValue(0, 0), 255);
    mixed.setPixel(toneArgb(255, 124, 124, 125), 0, 0);
    ASSERT_TRUE(tonalRangeMask(one, mixed, 125, 175, 55.0f));
    EXPECT_EQ(one.getValue(0, 0), (int) (255.0f * (1.0f - 1.0f / 55.0f)));
}

TEST(ToneEffects, TonalRangeMaskWithoutSoftnessHasHardEdgesAndRefusesAnotherSize)
{
    SxImageRgbaBytes means(256, 1);
    for (int m = 0; m < 256; ++m)
        means.setPixel(toneArgb(255, m, m, m), m, 0);
    // Dividing by a softness of 0 would break the ramp formula. A negative softness and NaN must
    // likewise give hard edges, not a refusal.
    for (float softness : { 0.0f, -4.0f, std::nanf("") })
    {
        SxImageAlphaByte mask(256, 1);
        ASSERT_TRUE(tonalRangeMask(mask, means, 40, 90, softness));
        // Both limits, 40 and 90, belong to the range.
        for (int m = 0; m < 256; ++m)
            ASSERT_EQ(mask.getValue(m, 0), (m >= 40 && m <= 90) ? 255 : 0) << m << " " << softness;
    }

    SxImageAlphaByte wrongSize(255, 1);
    // A known byte in every pixel, so that a refusal which had already written something would
    // show.
    std::memset(wrongSize.pixels, 7, 255);
    EXPECT_FALSE(tonalRangeMask(wrongSize, means, 40, 90, 10.0f));
    for (int x = 0; x < 255; ++x)
        ASSERT_EQ(wrongSize.getValue(x, 0), 7);
}

TEST(ToneEffects, StrengthZeroReturnsEveryPixelUnchanged)
{
    const auto pixels = toneSeededPixels(11, 300);
    // The mask bytes come from a generator of their own, so their sequence does not depend on how
    // the pixels are drawn.
    std::mt19937 random(12);
    for (const auto& operation : tonePixelOperations())
        for (uint32_t pixel : pixels)
        {
            const auto first = (uint8_t) (random() & 255);
            const auto second = (uint8_t) (random() & 255);
            // Compared exactly: mixing with strength 0 may not cost even one step through
            // rounding.
            ASSERT_EQ(operation.apply(pixel, first, second, 0.0f), pixel) << operation.name << " " << (int) first
                                                                          << " " << (int) second;
        }

    const SxImageRgbaBytes source = toneSeededImage(13);
    SxImageRgbaBytes destination(source.width, source.height);
    // With both strengths at 0 the last argument, 1.4, must have no effect either.
    ASSERT_TRUE(toneShadowsHighlights(destination, source, 0.0f, 0.0f, 1.4f));
    EXPECT_TRUE(destination.isEqualTo(source));
    ASSERT_TRUE(overlayShadows(destination, source, 0.0f));
    EXPECT_TRUE(destination.isEqualTo(source));

    // After levels, strength 0 leaves exactly the levels result.
    SxImageRgbaBytes levelled(source);
    // applyLevels works in place, hence the copy of the source. The arguments must match the
    // levels step inside toneAfterLevels; if that step changes, so must this line.
    applyLevels(levelled, 0, 255, 0.4f, 1.0f);
    ASSERT_TRUE(toneAfterLevels(destination, source, 0.0f, 0.0f, 1.4f));
    EXPECT_TRUE(destination.isEqualTo(levelled));
}

TEST(ToneEffects, WeightOfSixTenthsOrMoreGivesNoShadowToning)
{
    const auto pixels = toneSeededPixels(21, 200);
    // 153 is 0.6 x 255, the first weight without any toning, and 154 to 255 lie above it. The
    // overlay byte must make no difference there.
    for (uint32_t pixel : pixels)
        for (int weight : { 153, 154, 200, 255 })
            for (int overlay : { 0, 90, 255 })
            {
                ASSERT_EQ(toneShadowsPixel(pixel, (uint8_t) overlay, (uint8_t) weight, 1.0f, 1.5f), pixel)
                    << weight << " " << overlay;
                ASSERT_EQ(overlayShadowsPixel(pixel, (uint8_t) overlay, (uint8_t) weight, 1.0f), pixel)
                    << weight << " " << overlay;
            }

    // Below the limit the shadows are toned.
    const uint32_t dark = toneArgb(255, 64, 64, 64);
    // Weight 0 with a full overlay is the opposite case, where toning is at its strongest.
    EXPECT_NE(toneShadowsPixel(dark, 255, 0, 1.0f, 1.0f), dark);
    EXPECT_NE(overlayShadowsPixel(dark, 255, 0, 1.0f), dark);
}

TEST(ToneEffects, ToneValuesFollowTheLightnessOverlay)
{
    // Full weight: grey 64 overlaid twice with 255 gives 127 then 253, mixed
    // halfway back to 64: 158.
    const uint32_t shadow = toneShadowsPixel(toneArgb(255, 64, 64, 64), 255, 0, 1.0f, 1.0f);
    // The exact mean of 253 and 64 is 158.5, so the tolerance of 1 covers either way of rounding.
    EXPECT_NEAR(toneChannel(shadow, 1), 158, 1);
    EXPECT_TRUE(toneIsGrey(shadow));
    EXPECT_EQ(toneChannel(shadow, 0), 255);

    // Grey 200, e = 200, c = 255: g = 600 / 765; 169 mixed to 175, then 130 mixed to 145.
    const uint32_t highlight = toneHighlightsPixel(toneArgb(255, 200, 200, 200), 200, 255, 1.0f, 1.0f);
    // Both mixes start from the original 200, not from the first result: with g = 0.784, 200 - 31
    // x 0.784 = 175.7 and then 200 - 70 x 0.784 = 145.1.
    EXPECT_NEAR(toneChannel(highlight, 1), 145, 1);
    EXPECT_TRUE(toneIsGrey(highlight));

    // Half strength mixes the result halfway back.
    const uint32_t half = toneShadowsPixel(toneArgb(255, 64, 64, 64), 255, 0, 0.5f, 1.0f);
    // Halfway between 64 and the full result 158 is 111.
    EXPECT_NEAR(toneChannel(half, 1), (64 + 158) / 2, 1);
}

TEST(ToneEffects, HighlightsAreLeftWhereTheBlurredLightnessIsBelowHalf)
{
    const auto pixels = toneSeededPixels(31, 200);
    // 127 is the highest byte below half of 255. The unblurred lightness, passed as the first
    // byte, must not bring the toning back.
    for (uint32_t pixel : pixels)
        for (int blurred : { 0, 60, 127 })
            for (int lightness : { 0, 128, 255 })
                ASSERT_EQ(toneHighlightsPixel(pixel, (uint8_t) lightness, (uint8_t) blurred, 1.0f, 1.6f), pixel)
                    << blurred << " " << lightness;

    const uint32_t bright = toneArgb(255, 230, 220, 210);
    EXPECT_NE(toneHighlightsPixel(bright, 230, 255, 1.0f, 1.0f), bright);
}

TEST(ToneEffects, ContrastAtTheTonalEndsAndNoneInTheMiddle)
{
    const auto pixels = toneSeededPixels(41, 100);
    for (uint32_t pixel : pixels)
    {
        uint32_t adjusted = pixel;
        // Changes its argument in place, so it works on a copy and the original pixel stays
        // available as input.
        adjustPixelBrightnessContrast(adjusted, -0.05f, 0.55f);
        // Both ends carry full weight, so the result must equal the plain brightness and contrast
        // change exactly.
        for (int end : { 0, 255 })
            ASSERT_EQ(contrastTonalEndsPixel(pixel, (uint8_t) end, 1.0f), adjusted) << end;
        // The middle of 0 to 255 is 127.5, which no byte hits; at 128 a trace of the change may
        // remain, so one step is allowed.
        const uint32_t middle = contrastTonalEndsPixel(pixel, 128, 1.0f);
        for (int c = 1; c < 4; ++c)
            ASSERT_NEAR(toneChannel(middle, c), toneChannel(pixel, c), 1) << c;
    }
}

TEST(ToneEffects, GreyStaysGreyThroughEveryToneOperation)
{
    // Steps of 5 include both 0 and 255. The second bytes lie on both sides of the limits tested
    // above: 153 for the shadow weight and half for the blurred highlights.
    for (int v = 0; v < 256; v += 5)
        for (const auto& operation : tonePixelOperations())
            for (int first : { 0, 77, 200, 255 })
                for (int second : { 0, 100, 140, 255 })
                    ASSERT_TRUE(toneIsGrey(operation.apply(toneArgb(255, v, v, v), (uint8_t) first,
                                                           (uint8_t) second, 0.8f)))
                        << operation.name << " " << v << " " << first << " " << second;

    const SxImageRgbaBytes grey = toneGreyImage();
    for (const auto& operation : toneImageOperations())
    {
        SxImageRgbaBytes destination(grey.width, grey.height);
        // The source is const and the destination separate, so one grey image serves all
        // operations.
        ASSERT_TRUE(operation.apply(destination, grey)) << operation.name;
        for (int y = 0; y < grey.height; ++y)
            for (int x = 0; x < grey.width; ++x)
                ASSERT_TRUE(toneIsGrey(destination.getPixel(x, y))) << operation.name << " " << x << " " << y;
    }
}

TEST(ToneEffects, ImageOperationsToneAColourImage)
{
    const SxImageRgbaBytes source = toneSeededImage(51);
    for (const auto& operation : toneImageOperations())
    {
        SxImageRgbaBytes destination(source.width, source.height);
        ASSERT_TRUE(operation.apply(destination, source)) << operation.name;
        // Guards against an operation that reports success but only copies its input.
        EXPECT_FALSE(destination.isEqualTo(source)) << operation.name;
    }

    // No colour amount turns a colour source into grey.
    SxImageRgbaBytes sharpened(source.width, source.height);
    // The last argument is the colour amount. With 0 the result must be exactly grey, although the
    // source has three different channels.
    ASSERT_TRUE(toneAndSharpen(sharpened, source, 0.8f, 0.7f, 1.5f, 0.0f));
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x)
            ASSERT_TRUE(toneIsGrey(sharpened.getPixel(x, y))) << x << " " << y;

    // The image is dark on the left, so its blurred lightness there stays
    // below half and the highlight toning leaves the corner pixel.
    SxImageRgbaBytes highlights(source.width, source.height);
    ASSERT_TRUE(toneHighlights(highlights, source, 1.0f));
    EXPECT_EQ(highlights.getPixel(0, 0), source.getPixel(0, 0));
}

// Toning changes colours only: an opaque photo stays opaque in every pixel,
// whatever the blends inside an operation weigh.
TEST(ToneEffects, EveryImageOperationKeepsAnOpaqueSourceOpaque)
{
    // The sizes differ on purpose, among them 97 x 31 with two odd sides, so that edge columns and
    // rows are covered too.
    const SxImageRgbaBytes sources[] = { toneSeededImage(71), toneSeededImage(72, 97, 31), toneGreyImage() };
    for (const auto& operation : toneImageOperations())
        for (const auto& source : sources)
        {
            SxImageRgbaBytes destination(source.width, source.height);
            ASSERT_TRUE(operation.apply(destination, source)) << operation.name;
            int translucent = 0;
            // Counts instead of stopping at the first pixel, so a failure tells how much of the
            // image is affected.
            for (int y = 0; y < source.height; ++y)
                for (int x = 0; x < source.width; ++x)
                    translucent += toneChannel(destination.getPixel(x, y), 0) != 255 ? 1 : 0;
            EXPECT_EQ(translucent, 0) << operation.name << " on " << source.width << " x " << source.height;
        }
}

TEST(ToneEffects, DifferentSizesAreRefusedAndTheDestinationKept)
{
    const SxImageRgbaBytes source = toneSeededImage(61, 20, 16);
    // One size is a column too wide and the other a row too short, so both dimensions have to be
    // compared.
    for (const auto& operation : toneImageOperations())
        for (auto size : { std::pair<int, int> { 21, 16 }, std::pair<int, int> { 20, 15 } })
        {
            // Another seed than the source, so that a partial copy of the source would be noticed.
            SxImageRgbaBytes destination = toneSeededImage(62, size.first, size.second);
            const SxImageRgbaBytes before(destination);
            EXPECT_FALSE(operation.apply(destination, source)) << operation.name;
            EXPECT_TRUE(destination.isEqualTo(before)) << operation.name;
        }

    SxImageRgbaBytes empty;
    SxImageRgbaBytes destination = toneSeededImage(63, 20, 16);
    const SxImageRgbaBytes before(destination);
    for (const auto& operation : toneImageOperations())
    {
        // An empty source is refused like any other wrong size. The same destination serves all
        // operations, since each of them must leave it alone.
        EXPECT_FALSE(operation.apply(destination, empty)) << operation.name;
        EXPECT_TRUE(destination.isEqualTo(before)) << operation.name;
    }
}
