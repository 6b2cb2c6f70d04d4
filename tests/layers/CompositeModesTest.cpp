/*
 * Tests the blend functions and the way a layer picks one of them by its composite mode number.
 * Most blends take a destination, a bottom and a top, and the destination may be the bottom
 * itself, which is how the one-pixel helper calls them. The first half covers the values of the
 * modes, transparency, regions and missing images, partly through Layer::composite and partly
 * through a table of all the modes as plain blends. The second half does the same for further
 * blends, masks and filters. Some tests call with odd sizes and expect no values: there only a
 * crash or a sanitizer report fails.
 */
#include "layers/Layer.h"
#include "imaging/blend/SxBlendModes.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
    // Alpha sits in the lowest byte, followed by red, green and blue. Nothing is masked, so each
    // argument must lie within 0 to 255.
    uint32_t argb(int a, int r, int g, int b)
    {
        return (uint32_t) a | ((uint32_t) r << 8) | ((uint32_t) g << 16) | ((uint32_t) b << 24);
    }

    // The value comes first and alpha second, the reverse of argb.
    uint32_t grey(int v, int a = 255) { return argb(a, v, v, v); }

    std::unique_ptr<SxImageRgbaBytes> solid(int w, int h, uint32_t value)
    {
        auto image = std::make_unique<SxImageRgbaBytes>(w, h);
        image->fill(value);
        return image;
    }

    std::unique_ptr<SxImageAlphaByte> solidMask(int w, int h, uint8_t value)
    {
        auto mask = std::make_unique<SxImageAlphaByte>(w, h);
        mask->fillRect(SxRect::forImage(w, h), value);
        return mask;
    }

    // Comparing these texts instead of the numbers makes a failed check print its four channels,
    // alpha first.
    std::string describe(uint32_t p)
    {
        return "(" + std::to_string(p & 0xff) + ", " + std::to_string((p >> 8) & 0xff) + ", "
               + std::to_string((p >> 16) & 0xff) + ", " + std::to_string(p >> 24) + ")";
    }

    using Blend = std::function<void(SxImageRgbaBytes&, const SxImageRgbaBytes&, const SxImageRgbaBytes&)>;

    // Every composite mode as a three-image blend (region modes over the whole image).
    std::vector<std::pair<std::string, Blend>> allModeBlends()
    {
        // Lighten gets the factor 1, its full effect. The tests pick out Lighten and Overlay by
        // these names, so renaming an entry changes what they skip.
        return {
            { "Darken", blendDarken },
            { "Multiply", [](auto& d, auto& b, auto& t) { blendMultiply(d, b, t, nullptr); } },
            { "Color Burn", blendColorBurn },
            { "Lighten", [](auto& d, auto& b, auto& t) { blendLighten(d, b, t, 1.0f); } },
            { "Screen", blendScreen },
            { "Color Dodge", blendColorDodge },
            { "Overlay", [](auto& d, auto& b, auto& t) { blendOverlay(d, b, t, nullptr); } },
            { "Soft Light", [](auto& d, auto& b, auto& t) { blendSoftLight(d, b, t, nullptr); } },
            { "Hard Light", blendHardLight },
            { "Linear Light", blendLinearLight },
        };
    }

    // One opaque pixel of top over one opaque pixel of bottom.
    uint32_t blendOnePixel(const Blend& blend, uint32_t top, uint32_t bottom)
    {
        // The top comes first in this helper's arguments but last in the blend's. The bottom
        // doubles as the destination, and the last pixel of the 2 x 2 image is read.
        auto b = solid(2, 2, bottom);
        auto t = solid(2, 2, top);
        blend(*b, *b, *t);
        return b->getPixel(1, 1);
    }

    // The context only points to the image, so the caller has to keep it alive. Without a region
    // argument the blend covers the whole top.
    LayerRenderContext contextFor(SxImageRgbaBytes* below, SxRect region = SxRect::emptyStart)
    {
        LayerRenderContext context;
        context.imageBelow = below;
        context.region = region;
        return context;
    }
}

TEST(CompositeModes, ModeValuesOnOpaquePixels)
{
    struct Case
    {
        const char* name;
        Blend blend;
        int top, bottom, expected;
    };
    const Blend multiply = [](auto& d, auto& b, auto& t) { blendMultiply(d, b, t, nullptr); };
    const Blend overlay = [](auto& d, auto& b, auto& t) { blendOverlay(d, b, t, nullptr); };
    const Blend softLight = [](auto& d, auto& b, auto& t) { blendSoftLight(d, b, t, nullptr); };
    const Blend lighten = [](auto& d, auto& b, auto& t) { blendLighten(d, b, t, 1.0f); };
    // Two cases guard a division: Color Burn with a top of 0 must give 0, and Color Dodge 255 over
    // 1 reaches 1 x 256 / 1 = 256 and is capped at 255. Overlay 100 over 200 and Hard Light 200
    // over 100 agree at 189 because they share a formula with the roles swapped: the bottom picks
    // the branch in Overlay, the top in Hard Light.
    const std::vector<Case> cases = {
        { "Screen white top", blendScreen, 255, 77, 255 },
        { "Screen black top", blendScreen, 0, 77, 77 },
        { "Multiply divides by 256", multiply, 255, 200, 199 },
        { "Color Burn top 0", blendColorBurn, 0, 230, 0 },
        { "Color Burn 200 over 200", blendColorBurn, 200, 200, 184 },
        { "Color Dodge capped", blendColorDodge, 255, 1, 255 },
        { "Color Dodge 128 over 100", blendColorDodge, 128, 100, 200 },
        { "Overlay over dark bottom", overlay, 100, 50, 39 },
        { "Overlay over light bottom", overlay, 100, 200, 189 },
        { "Hard Light dark top", blendHardLight, 100, 200, 156 },
        { "Hard Light light top", blendHardLight, 200, 100, 189 },
        { "Soft Light", softLight, 200, 100, 134 },
        { "Linear Light", blendLinearLight, 100, 150, 148 },
        { "Darken lower top", blendDarken, 100, 200, 100 },
        { "Darken lower bottom", blendDarken, 200, 100, 100 },
        { "Lighten higher bottom", lighten, 100, 200, 200 },
        { "Lighten higher top", lighten, 220, 30, 220 },
    };

    // The expected grey is opaque, so alpha is checked along with the colours.
    for (const auto& c : cases)
        EXPECT_EQ(describe(blendOnePixel(c.blend, grey(c.top), grey(c.bottom))), describe(grey(c.expected))) << c.name;
}

TEST(CompositeModes, LightenKeepsTheDestinationAlpha)
{
    auto destination = solid(2, 2, grey(40, 90));
    auto top = solid(2, 2, grey(180));
    // The colour rises from 40 to 180, but alpha stays at 90 although the top is opaque.
    blendLighten(*destination, *destination, *top, 1.0f);
    EXPECT_EQ(describe(destination->getPixel(0, 0)), describe(grey(180, 90)));
}

TEST(CompositeModes, TransparentTopLeavesTheBottomAndTransparentBottomShowsTheTop)
{
    const uint32_t bottomColour = argb(200, 90, 140, 30);
    const uint32_t topColour = argb(255, 210, 20, 160);
    for (const auto& [name, blend] : allModeBlends())
    {
        // The colour hidden under alpha 0 must not leak into the result, and the bottom keeps its
        // own alpha of 200.
        EXPECT_EQ(describe(blendOnePixel(blend, argb(0, 250, 5, 99), bottomColour)), describe(bottomColour)) << name;

        if (name == "Lighten")
            continue; // keeps the destination's alpha instead of putting the top over it
        // The reverse case: the bottom has a colour but no alpha, so nothing of 40, 80, 120 may
        // appear in the result.
        auto bottom = solid(2, 2, argb(0, 40, 80, 120));
        auto top = solid(2, 2, topColour);
        blend(*bottom, *bottom, *top);
        EXPECT_EQ(describe(bottom->getPixel(0, 1)), describe(topColour)) << name;
    }
}

// The weight of the top is 128 / 255 = 0.502, so the 100 below moves to 100 + 100 x 0.502 = 150.2,
// kept as 150.
TEST(CompositeModes, HalfTransparentTopIsPutOverTheBlend)
{
    // Color Dodge blend value 100 x 256 / 128 = 200, then over with alpha 128.
    EXPECT_EQ(describe(blendOnePixel(blendColorDodge, grey(128, 128), grey(100))), describe(grey(150)));
}

TEST(CompositeModes, CompositeCopiesTheImageBelowWithinTheRegionClippedToTheTop)
{
    const uint32_t belowColour = argb(255, 10, 20, 30), oldColour = argb(255, 200, 100, 50);
    auto below = solid(10, 10, belowColour);
    // Fully transparent and smaller than the region: the top supplies only the bounds here, so
    // taking pixels from it would show at once.
    auto top = solid(6, 6, 0);

    // Mode 10 and numbers outside the range of blend modes all fall back to the plain copy.
    for (int mode : { 10, 12, -1 })
    {
        auto destination = solid(10, 10, oldColour);
        Layer layer;
        layer.compositeMode = mode;
        layer.composite(contextFor(below.get(), { 2.0f, 2.0f, 8.0f, 8.0f }), top.get(), destination.get());

        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
            {
                // The region starts at 2 and the top ends at column and row 5, although region and
                // destination go further.
                const bool inRegion = x >= 2 && x <= 5 && y >= 2 && y <= 5;
                ASSERT_EQ(destination->getPixel(x, y), inRegion ? belowColour : oldColour)
                    << "mode " << mode << " at " << x << ", " << y;
            }
    }
}

TEST(CompositeModes, RegionModesTouchOnlyTheRegionAndTheOthersTheWholeDestination)
{
    const uint32_t oldColour = argb(255, 100, 150, 200);
    auto below = solid(10, 10, argb(255, 30, 60, 90));
    auto top = solid(10, 10, argb(255, 60, 120, 240));

    for (int mode = 0; mode <= 11; ++mode)
    {
        // Mode 10 only copies the image below, as tested above, and has no blend to check.
        if (mode == 10)
            continue;
        auto destination = solid(10, 10, oldColour);
        Layer layer;
        layer.compositeMode = mode;
        layer.composite(contextFor(below.get(), { 2.0f, 3.0f, 4.0f, 5.0f }), top.get(), destination.get());

        // These four modes take a region; the rest ignore it and write the whole destination,
        // which pixel (8, 8), well away from the region, reveals.
        const bool regionMode = mode == 0 || mode == 2 || mode == 7 || mode == 8;
        if (regionMode)
            EXPECT_EQ(destination->getPixel(8, 8), oldColour) << "mode " << mode;
        else
            EXPECT_NE(destination->getPixel(8, 8), oldColour) << "mode " << mode;
        // A pixel inside the region must change in both groups.
        EXPECT_NE(destination->getPixel(3, 4), oldColour) << "mode " << mode;
    }
}

TEST(CompositeModes, NormalWithoutRegionCoversTheWholeTop)
{
    auto below = solid(4, 4, grey(10));
    auto top = solid(4, 4, grey(99));
    auto destination = solid(4, 4, grey(0, 0));
    Layer layer;
    // The mode is left at the layer's default. The destination starts transparent, so equality
    // with the top proves that every pixel was written.
    layer.composite(contextFor(below.get()), top.get(), destination.get());
    EXPECT_TRUE(destination->isEqualTo(*top));
}

TEST(CompositeModes, OverlayRescalesASmallerTop)
{
    auto top = solid(100, 100, grey(0));
    // One white pixel in a black top marks where the rescaling puts it: at twice the size, 50
    // becomes 100 to 101.
    top->setPixel(grey(255), 50, 50);
    auto destination = solid(200, 200, grey(200));
    blendOverlay(*destination, *destination, *top, nullptr);

    EXPECT_EQ(describe(destination->getPixel(100, 101)), describe(grey(255)));
    // Column 98 reads the black column 49 of the top: 255 - 2 x 55 = 145. Where the white pixel
    // lands, the result is 255.
    EXPECT_EQ(describe(destination->getPixel(98, 101)), describe(grey(145)));
}

TEST(CompositeModes, NullAndEmptyImagesDoNothing)
{
    auto below = solid(4, 4, grey(10));
    auto top = solid(4, 4, grey(99));
    auto destination = solid(4, 4, grey(50));
    SxImageRgbaBytes empty;

    // Includes the numbers just outside the range, so the fallback copy also has to cope with
    // missing images.
    for (int mode = -1; mode <= 12; ++mode)
    {
        Layer layer;
        layer.compositeMode = mode;
        // Exactly one image is missing or empty in each call, so each of them must be checked on
        // its own.
        layer.composite(contextFor(below.get()), nullptr, destination.get());
        layer.composite(contextFor(nullptr), top.get(), destination.get());
        layer.composite(contextFor(below.get()), top.get(), nullptr);
        layer.composite(contextFor(below.get()), &empty, destination.get());
        layer.composite(contextFor(&empty), top.get(), destination.get());
        EXPECT_EQ(destination->getPixel(2, 2), grey(50)) << "mode " << mode;
    }

    for (const auto& [name, blend] : allModeBlends())
    {
        // Here the empty image is the destination itself, so the call has nowhere to write and
        // must simply return.
        blend(empty, *destination, *top);
        blend(*destination, empty, *top);
        blend(*destination, *destination, empty);
        EXPECT_EQ(destination->getPixel(2, 2), grey(50)) << name;
    }
}

TEST(CompositeModes, MismatchedSizesAndOutsideRegionsStayInsideTheImages)
{
    // Run under the sanitizers: any read or write outside an image fails there.
    struct Sizes
    {
        int below, top, destination;
    };
    const std::vector<Sizes> sizes = { { 5, 9, 7 }, { 9, 3, 5 }, { 1, 1, 8 }, { 8, 1, 1 } };
    // Covers no region, one larger than the images, one far outside them and one with fractional
    // edges.
    const std::vector<SxRect> regions = { SxRect::emptyStart, { -20.0f, -20.0f, 30.0f, 30.0f },
                                          { 500.0f, 500.0f, 600.0f, 600.0f }, { 2.5f, -3.0f, 2.5f, 1.0f } };

    for (const auto& s : sizes)
        for (const auto& region : regions)
            for (int mode = -1; mode <= 12; ++mode)
            {
                // The heights differ from the widths by 1 and 2, so that swapping width and height
                // would lead outside an image.
                auto below = solid(s.below, s.below + 1, grey(120));
                auto top = solid(s.top, s.top + 2, grey(30, 200));
                auto destination = solid(s.destination, s.destination, grey(77));
                Layer layer;
                layer.compositeMode = mode;
                layer.composite(contextFor(below.get(), region), top.get(), destination.get());
            }

    // Outside top pixels read as transparent: the part of a bigger bottom that a
    // small top does not reach keeps its colour.
    for (const auto& [name, blend] : allModeBlends())
    {
        if (name == "Overlay")
            continue; // rescales the top instead
        auto bottom = solid(6, 6, grey(90));
        auto top = solid(2, 2, grey(250));
        blend(*bottom, *bottom, *top);
        // The bottom is 6 x 6 and the top 2 x 2, so (5, 5) lies beyond the top.
        EXPECT_EQ(bottom->getPixel(5, 5), grey(90)) << name;
    }
}

// Both helpers take the bottom first and the top second, unlike blendOnePixel. Results are
// truncated: 246.15 becomes 246 and 86.18 becomes 86.
TEST(CompositeModes, OnePixelHelpersOfLinearLight)
{
    // Dodge: 150 x 256 / 156 = 246; burn: 150 - (155 / 255) x 105 = 86.18; alpha of the bottom.
    EXPECT_EQ(describe(blendPixelColorDodge(grey(150, 77), grey(100))), describe(grey(246, 77)));
    EXPECT_EQ(describe(blendPixelColorBurn(grey(150, 77), grey(100))), describe(grey(86, 77)));
}

TEST(FurtherBlends, SmallCases)
{
    // Glow: a white bottom stays white whatever the top; else t x t / (255 - b).
    {
        auto bottom = solid(2, 1, grey(255));
        // 255 - 155 = 100, so the top of 20 gives 20 x 20 / 100 = 4. In the first pixel the
        // divisor is 0, and the white bottom has to be caught before the division.
        bottom->setPixel(grey(155), 1, 0);
        auto top = solid(2, 1, grey(20, 123));
        auto destination = solid(2, 1, 0);
        blendGlow(*destination, *bottom, *top);
        // Alpha 123 comes from the top, not from the opaque bottom.
        EXPECT_EQ(describe(destination->getPixel(0, 0)), describe(grey(255, 123)));
        EXPECT_EQ(describe(destination->getPixel(1, 0)), describe(grey(4, 123)));
    }
    // Bright channels invert (128 -> 127), darker ones stay.
    {
        auto source = solid(1, 1, argb(77, 128, 127, 255));
        auto destination = solid(1, 1, 0);
        invertBrightChannels(*destination, *source);
        // The limit is tested from both sides: 128 inverts to 127 while 127 stays. Alpha is not a
        // colour and keeps 77.
        EXPECT_EQ(describe(destination->getPixel(0, 0)), describe(argb(77, 127, 127, 0)));
    }
    // Gamma 1 on a mask changes nothing.
    {
        SxImageAlphaByte mask(256, 1);
        for (int x = 0; x < 256; ++x)
            mask.getRowPointer(0)[x] = (uint8_t) x;
        // All 256 bytes are checked, because going through a fraction and back could lose a step
        // for some of them.
        applyGammaMask(mask, 1.0f);
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(mask.getValue(x, 0), x);
    }
    // Lighten mask: a top of 0 keeps the byte; 255 with factor 1 writes 255.
    {
        auto image = solidMask(2, 1, 60);
        auto bottom = solidMask(2, 1, 100);
        auto top = solidMask(2, 1, 0);
        top->getRowPointer(0)[1] = 255;
        lightenMask(*image, *bottom, *top, 1.0f);
        // The byte kept is the image's own 60, not the bottom's 100.
        EXPECT_EQ(image->getValue(0, 0), 60);
        EXPECT_EQ(image->getValue(1, 0), 255);
    }
}

TEST(FurtherBlends, HistogramPercentile)
{
    int counts[256] = {};
    counts[0] = 2;
    counts[5] = 3;
    counts[9] = 1;
    // The function returns the value of the n-th smallest pixel. Value 0 covers n = 1 and 2, value
    // 5 covers 3 to 5 and value 9 is the sixth; n = 7 exceeds the total of 6 and gives 0.
    const std::vector<std::pair<int, int>> cases = { { 1, 0 }, { 2, 0 }, { 3, 5 }, { 5, 5 }, { 6, 9 }, { 7, 0 } };
    for (const auto& [n, expected] : cases)
        EXPECT_EQ(histogramPercentile(counts, n), expected) << "n = " << n;
}

TEST(FurtherBlends, MedianFilter)
{
    auto spot = solid(5, 5, grey(10));
    spot->setPixel(grey(250), 2, 2);

    // Radius 0, or three times the radius above the width or height: a copy.
    for (float radius : { 0.0f, 0.4f, 2.0f })
    {
        // 0.4 counts as radius 0, and for 2.0 three times the radius is 6, more than the side of
        // 5. The destination starts at 0, so the copy has to be really written.
        auto destination = solid(5, 5, 0);
        medianFilterRgbaClipped(*destination, *spot, radius);
        EXPECT_TRUE(destination->isEqualTo(*spot)) << "radius " << radius;
    }

    auto flat = solid(5, 5, grey(10));
    auto destination = solid(5, 5, 0);
    // A window holds at most one 250 among values of 10, so its median is 10 and the spot
    // disappears.
    medianFilterRgbaClipped(*destination, *spot, 1.0f);
    EXPECT_TRUE(destination->isEqualTo(*flat));

    // The clone is a new image owned by the caller. Filtering it onto itself must give the same
    // result as with a separate destination.
    std::unique_ptr<SxImageRgbaBytes> inPlace(spot->clone());
    medianFilterRgbaClipped(*inPlace, *inPlace, 1.0f);
    EXPECT_TRUE(inPlace->isEqualTo(*flat));

    // Per channel, edges included: a 3 x 3 window clipped at the corner holds 4 values.
    auto ramp = solid(6, 6, 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            ramp->setPixel(argb(255, x * 10, y * 10, 0), x, y);
    // The destination is 5 x 5 and the source 6 x 6, so only the area they share is written.
    medianFilterRgbaClipped(*destination, *ramp, 1.0f);
    EXPECT_EQ(describe(ramp->getPixel(3, 3)), describe(argb(255, 30, 30, 0)));
    EXPECT_EQ(describe(destination->getPixel(3, 3)), describe(argb(255, 30, 30, 0)));
    // The four reds in the corner window are 0, 0, 10 and 10; with an even number of values the
    // lower middle one is taken, so the result is 0.
    EXPECT_EQ(describe(destination->getPixel(0, 0)), describe(argb(255, 0, 0, 0)));
}

TEST(FurtherBlends, GammaGivesEachChannelItsOwnPower)
{
    auto image = solid(1, 1, argb(99, 255, 200, 50));
    // The argument is the exponent itself, not its inverse, so 2 darkens the midtones.
    applyGamma(*image, 2.0f);
    // (200 / 255)^2 x 255 = 156.86, (50 / 255)^2 x 255 = 9.80; red stays 255, alpha stays.
    EXPECT_EQ(describe(image->getPixel(0, 0)), describe(argb(99, 255, 156, 9)));
}

TEST(FurtherBlends, BurnDodgeSplitAtAWhiteBottomUnderABlackTop)
{
    auto bottom = solid(1, 1, argb(255, 255, 200, 100));
    // Each channel picks its branch by comparing bottom + top with 256: red has 255 and is just
    // below, green has 300, blue 150. In the lower branch the divisor is 255 - bottom, which is 0
    // for red. Alpha 66 is the top's.
    auto top = solid(1, 1, argb(66, 0, 100, 50));
    auto destination = solid(1, 1, 0);
    blendBurnDodgeSplit(*destination, *bottom, *top);
    // 255 / 0: the formula's limit 0; 200 + 100 >= 256: 255 - trunc(55 x 128 / 100) = 185;
    // 100 + 50 < 256: trunc(50 x 128 / 155) = 41.
    EXPECT_EQ(describe(destination->getPixel(0, 0)), describe(argb(66, 0, 185, 41)));
}

TEST(FurtherBlends, LuminosityAndColourRecombination)
{
    // A grey top gives its lightness to a red bottom: hue and saturation stay red.
    auto bottom = solid(1, 1, argb(255, 255, 0, 0));
    auto top = solid(1, 1, grey(64));
    auto destination = solid(1, 1, 0);
    blendLuminosityOverTop(*destination, *bottom, *top);
    const uint32_t p = destination->getPixel(0, 0);
    // In the HSL model a saturated red with lightness 64 is about (128, 0, 0). The loose bound
    // leaves room for rounding, while green and blue must stay exactly 0.
    EXPECT_GT((p >> 8) & 0xff, 100u);
    EXPECT_EQ((p >> 16) & 0xff, 0u);
    EXPECT_EQ((p >> 24) & 0xff, 0u);

    // A transparent top leaves the destination of the into-destination forms.
    auto clear = solid(1, 1, grey(64, 0));
    // The three calls share one destination, so if a single one of them wrote to it, the final
    // check would fail.
    auto kept = solid(1, 1, argb(200, 1, 2, 3));
    blendLuminosityIntoDestination(*kept, *bottom, *clear);
    blendColorIntoDestination(*kept, *bottom, *clear);
    blendLinearBurnIntoDestination(*kept, *bottom, *clear);
    EXPECT_EQ(describe(kept->getPixel(0, 0)), describe(argb(200, 1, 2, 3)));
}

TEST(FurtherBlends, EveryOperationToleratesEmptyAndMismatchedImages)
{
    // Under the sanitizers this catches any access outside the images.
    auto big = solid(9, 7, argb(200, 90, 140, 30));
    auto small = solid(3, 4, argb(120, 10, 250, 70));
    auto mask = solidMask(5, 2, 180);
    auto maskBig = solidMask(11, 11, 90);
    SxImageRgbaBytes empty;
    SxImageAlphaByte emptyMask;
    // Begins left of the images and reaches far past their width.
    const SxRect region { -4.0f, 1.0f, 40.0f, 2.0f };

    const std::vector<SxImageRgbaBytes*> images = { big.get(), small.get(), &empty };
    const std::vector<SxImageAlphaByte*> masks = { mask.get(), maskBig.get(), &emptyMask };
    // The three loops also pass the same image in two or three roles, so blending an image onto
    // itself is covered. Contents pile up from call to call, which does no harm because no values
    // are checked.
    for (auto* d : images)
        for (auto* b : images)
            for (auto* t : images)
            {
                blendLuminosityOverTop(*d, *b, *t);
                blendLuminosityIntoDestination(*d, *b, *t);
                blendColorIntoDestination(*d, *b, *t);
                compositeNormalIntoDestination(*d, *b, *t);
                blendLinearBurnIntoDestination(*d, *b, *t);
                blendGreyLinearLight(*d, *b, *t, 0.5f);
                blendBurnDodgeSplit(*d, *b, *t);
                blendGlow(*d, *b, *t);
                darkenWithOpacity(*d, *b, *t, 0.7f);
                for (auto* m : masks)
                {
                    colorBurnThroughMask(*d, *b, *m, 0.6f, &region);
                    colorBurnThroughMask(*d, *b, *m, 1.0f, nullptr);
                    multiplyByColourThroughMask(*d, *b, *m, argb(128, 200, 100, 50));
                    multiplyThroughMask(*d, *b, *m, 0.5f);
                    // The second mask has a size of its own, different from the images and from
                    // the first mask; the next call passes an empty one.
                    multiplyThroughMasks(*d, *b, *m, maskBig.get(), 1.0f);
                    multiplyThroughMasks(*d, *b, *m, &emptyMask, 1.0f);
                    multiplyImageThroughMask(*d, *b, *m, 0.8f);
                    // Works the other way round: the mask is the destination and the image the
                    // source.
                    weightedChannelsToMask(*m, *b, 0.3f, 0.59f, 0.11f, &region);
                }
            }

    for (auto* d : images)
        for (auto* s : images)
        {
            screenColourOnto(*d, *s, argb(100, 1, 2, 3));
            invertBrightChannels(*d, *s);
            medianFilterRgbaClipped(*d, *s, 1.0f);
            softGlow(*d, *s);
        }
    for (auto* image : images)
    {
        shiftHue(*image, 0.37f);
        // One hue unit is 0.01 here and a full circle has 255 units, so -5 means 500 units
        // backwards, well past a full turn.
        shiftHue(*image, -5.0f);
        applyGamma(*image, 0.5f);
    }

    for (auto* d : masks)
        for (auto* b : masks)
            for (auto* t : masks)
            {
                screenMask(*d, *b, *t);
                hardLightMask(*d, *b, *t);
                multiplyMask(*d, *b, *t);
                lightenMask(*d, *b, *t, 2.0f);
            }
    applyGammaMask(emptyMask, 2.0f);
    // Reaching this line is the whole result.
    SUCCEED();
}

TEST(FurtherBlends, SoftGlowKeepsAGreyImageGreyAndOpaque)
{
    auto source = solid(16, 8, grey(100));
    auto image = solid(16, 8, 0);
    // The image starts fully transparent, so an alpha of 255 afterwards shows that softGlow writes
    // alpha as well.
    softGlow(*image, *source);
    const uint32_t p = image->getPixel(7, 3);
    EXPECT_EQ(p & 0xff, 255u);
    // Only the equality of the channels is required, not a particular brightness.
    EXPECT_EQ((p >> 8) & 0xff, (p >> 16) & 0xff);
    EXPECT_EQ((p >> 8) & 0xff, (p >> 24) & 0xff);
}

TEST(FurtherBlends, ShiftHueMovesAroundTheCircle)
{
    // Pure red has hue 0; +0.85 x 100 = 85 units is pure green's hue.
    auto image = solid(1, 1, argb(255, 255, 0, 0));
    shiftHue(*image, 0.85f);
    const uint32_t p = image->getPixel(0, 0);
    // The bounds allow a few steps, since converting to hue and back does not have to land on
    // exactly 0 and 255.
    EXPECT_LT((p >> 8) & 0xff, 5u);
    EXPECT_GT((p >> 16) & 0xff, 250u);
}
