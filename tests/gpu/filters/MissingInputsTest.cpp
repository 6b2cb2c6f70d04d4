/*
 * Tests the filters that need more than the tile itself: a guide, a second image or a mask. The
 * first test withholds one input at a time and expects the chain to fail without touching the
 * image. The others supply everything and compare drawn pixels with blend results worked out by
 * hand, within a level or two for rounding. Second images and masks are passed as plain pointers,
 * so each is created before the drawing that uses it and kept until that is over.
 */
#include "FilterTestImages.h"

#include "core/SxImageAlphaByte.h"
#include "gpu/filters/GPUImageAnisotropicSmooth.h"
#include "gpu/filters/GPUImageComposite.h"
#include "gpu/filters/GPUImageContrast.h"
#include "gpu/ops/TiledFilterChain.h"

#include <gtest/gtest.h>

// Filters missing an input refuse to draw: the operation fails and the image
// stays as it was.
TEST(GpuStrokeFilterInputs, MissingInputsFailAndLeaveTheImage)
{
    GpuTestSession session;
    const auto original = makeNoiseImage(20, 16, 4);
    // Not null, but without any pixels: a filter that checks only for null would go on and draw.
    SxImageRgbaBytes emptyGuide;

    // Every case draws on its own copy of the noise image, so a filter that did write something
    // cannot affect the next case. Both the returned failure and the unchanged bytes are required.
    auto expectRefused = [&](GPUImageFilter& filter, const char* label) {
        SCOPED_TRACE(label);
        auto image = copyOf(*original);
        EXPECT_FALSE(runTiledFilterChain(*image, TestFilterChain(&filter, &filter, 0.0f), 2000));
        EXPECT_TRUE(sameBytes(*image, *original));
    };

    {
        NodePtr<GPUImageAnisotropicSmooth> smooth(new GPUImageAnisotropicSmooth());
        // Setting up without a guide succeeds; the refusal is expected only when the filter draws.
        ASSERT_TRUE(smooth->initWithOrientation(nullptr, 5.0f, 1.0f));
        expectRefused(*smooth, "smoothing without guide");
    }
    {
        NodePtr<GPUImageAnisotropicSmooth> smooth(new GPUImageAnisotropicSmooth());
        ASSERT_TRUE(smooth->initWithOrientation(&emptyGuide, 5.0f, 1.0f));
        expectRefused(*smooth, "smoothing with a zero-size guide");
    }
    {
        NodePtr<GPUImageLightenMode> lighten(new GPUImageLightenMode());
        ASSERT_TRUE(lighten->initialize());
        // Strength is set so that the second image is the only thing lacking.
        lighten->setStrength(1.0f);
        expectRefused(*lighten, "composite without second image");
    }
    {
        const auto top = makeFilledImage(20, 16, 255, 10, 20, 30);
        NodePtr<GPUImageMaskBlend> blend(new GPUImageMaskBlend());
        ASSERT_TRUE(blend->initialize());
        // With the top supplied, the refusal can only be about the mask.
        blend->setSecondImage(top.get());
        expectRefused(*blend, "mask blend without mask");
    }
    {
        NodePtr<GPUImageContrast> contrast(new GPUImageContrast());
        ASSERT_TRUE(contrast->initialize());
        contrast->setIntensity(1.0f);
        expectRefused(*contrast, "local contrast without second image");
    }
    {
        const auto top = makeFilledImage(20, 16, 255, 10, 20, 30);
        NodePtr<GPUImageHandTintComposite> tint(new GPUImageHandTintComposite());
        // The cast makes a mode that initWithTintMode rejects. The top is set all the same, so the
        // failed draw follows from the failed setup and not from a missing image.
        EXPECT_FALSE(tint->initWithTintMode((GpuHandTintMode) 2));
        tint->setSecondImage(top.get());
        expectRefused(*tint, "hand tint of mode 2");
    }
}

// A table of base and top pixels through the blends (A, R, G, B).
TEST(GpuCompositeFilters, BlendsFollowTheirFormulas)
{
    GpuTestSession session;
    struct Px { int a, r, g, b; };
    // Base and top are each one flat colour, so their different sizes do not matter and any pixel
    // stands for the whole result. Every call sets its own top before drawing, which lets one
    // filter run twice, as the opaque and transparent lighten cases do. With strength false,
    // setStrength is not called and the filter draws with the value it started with.
    auto run = [&](GPUImageComposite& filter, Px base, Px top, bool strength) {
        auto image = makeFilledImage(8, 8, (uint8_t) base.a, (uint8_t) base.r, (uint8_t) base.g, (uint8_t) base.b);
        auto over = makeFilledImage(4, 4, (uint8_t) top.a, (uint8_t) top.r, (uint8_t) top.g, (uint8_t) top.b);
        filter.setSecondImage(over.get());
        if (strength)
            filter.setStrength(1.0f);
        EXPECT_TRUE(runTiledFilterChain(*image, TestFilterChain(&filter, &filter, 0.0f), 2000));
        const uint8_t* p = pixelAt(*image, 3, 5);
        return Px { p[0], p[1], p[2], p[3] };
    };
    auto expectNear = [](Px got, Px want, const char* label) {
        EXPECT_NEAR(got.a, want.a, 1) << label;
        EXPECT_NEAR(got.r, want.r, 1) << label;
        EXPECT_NEAR(got.g, want.g, 1) << label;
        EXPECT_NEAR(got.b, want.b, 1) << label;
    };

    {
        NodePtr<GPUImageComposite> plain(new GPUImageComposite());
        ASSERT_TRUE(plain->initialize());
        // The base class draws opaque blue, which comes from neither the base nor the top.
        expectNear(run(*plain, { 255, 9, 9, 9 }, { 255, 1, 2, 3 }, true), { 255, 0, 0, 255 }, "plain");
    }
    {
        NodePtr<GPUImageLightenMode> lighten(new GPUImageLightenMode());
        ASSERT_TRUE(lighten->initialize());
        // With an opaque top each channel takes the larger value: 200 over 100, 60 over 30, and 90
        // from both.
        expectNear(run(*lighten, { 255, 200, 30, 90 }, { 255, 100, 60, 90 }, true), { 255, 200, 60, 90 },
                   "lighten opaque");
        // At top alpha 0 the mix toward the top is complete, so its colour and its alpha replace
        // the base.
        expectNear(run(*lighten, { 255, 200, 30, 90 }, { 0, 100, 60, 20 }, true), { 0, 100, 60, 20 },
                   "lighten transparent top");
    }
    {
        NodePtr<GPUImageLightenMode> lighten(new GPUImageLightenMode());
        ASSERT_TRUE(lighten->initialize());
        // Strength 0: t = (base.rgb, over.a), mixed toward over by 1 - over.a (here 0.5).
        const Px got = run(*lighten, { 255, 200, 30, 90 }, { 128, 100, 60, 90 }, false);
        // Halfway between base and top: (200 + 100) / 2 = 150 and (30 + 60) / 2 = 45. Alpha is the
        // top's 128.
        expectNear(got, { 128, 150, 45, 90 }, "lighten without strength");
    }
    for (int multiply = 0; multiply < 2; ++multiply)
    {
        // Both branches are cast to the common base because the conditional operator needs one
        // type for its two results.
        NodePtr<GPUImageComposite> overlay(multiply ? (GPUImageComposite*) new GPUImageOverlayMultiply()
                                                    : (GPUImageComposite*) new GPUImageOverlay());
        ASSERT_TRUE(overlay->initialize());
        // Without strength both overlays must return the base unchanged, although the top differs
        // from it in red and green.
        expectNear(run(*overlay, { 255, 64, 191, 64 }, { 255, 191, 64, 64 }, false), { 255, 64, 191, 64 },
                   "overlay without strength");
    }
    {
        NodePtr<GPUImageOverlay> overlay(new GPUImageOverlay());
        ASSERT_TRUE(overlay->initialize());
        // base 64 < 0.5: 2 b o; base 191: 1 - 2 (1 - o)(1 - b).
        const double b1 = 64 / 255.0, o1 = 191 / 255.0, b2 = 191 / 255.0, o2 = 64 / 255.0;
        // Low is 2 * 64 * 191 / 255, about 96; high is its mirror, 255 - 95.9, about 159. Red and
        // blue take the dark formula and green the bright one.
        const int low = (int) std::lround(2 * b1 * o1 * 255), high = (int) std::lround((1 - 2 * (1 - o2) * (1 - b2)) * 255);
        expectNear(run(*overlay, { 255, 64, 191, 64 }, { 255, 191, 64, 191 }, true), { 255, low, high, low },
                   "overlay at strength 1");
    }
    {
        NodePtr<GPUImageHandTintComposite> tint(new GPUImageHandTintComposite());
        ASSERT_TRUE(tint->initWithTintMode(GpuHandTintMode::byBrightness));
        // On mid grey the tint colour comes through unchanged, while alpha stays the base's 200
        // and not the top's 255.
        expectNear(run(*tint, { 200, 128, 128, 127 }, { 255, 30, 160, 220 }, true), { 200, 30, 160, 220 },
                   "hand tint on mid grey");
    }
}

TEST(GpuCompositeFilters, MaskBlendChoosesByMask)
{
    GpuTestSession session;
    const auto top = makeFilledImage(8, 8, 255, 10, 20, 30);
    for (int maskValue : { 255, 0 })
    {
        // Declared before the blend, which is given its address, so the mask is destroyed after
        // it.
        SxImageAlphaByte mask(8, 8);
        std::fill(mask.pixels, mask.pixels + 64, (uint8_t) maskValue);
        NodePtr<GPUImageMaskBlend> blend(new GPUImageMaskBlend());
        ASSERT_TRUE(blend->initialize());
        blend->setSecondImage(top.get());
        blend->setStrength(1.0f);
        blend->setMask(&mask);
        auto image = makeFilledImage(8, 8, 255, 200, 150, 100);
        // The run overwrites the image, so the base is copied beforehand. Mask 255 must keep that
        // base and mask 0 must show the top.
        const auto base = copyOf(*image);
        ASSERT_TRUE(runTiledFilterChain(*image, TestFilterChain(blend.get(), blend.get(), 0.0f), 2000));
        EXPECT_LE(maxByteDifference(*image, maskValue == 255 ? *base : *top), 1) << maskValue;
    }
}

// A top of another size than the tile is stretched over it: a 2 x 2 top's left
// column lands on the left half of the image and its right column on the right.
TEST(GpuCompositeFilters, TopOfAnotherSizeIsStretchedOverTheTile)
{
    GpuTestSession session;
    auto top = makeFilledImage(2, 2, 255, 0, 0, 0);
    for (int y = 0; y < 2; ++y)
    {
        top->getRow(y)[1] = 220;     // left column red
        // Byte 4 + 3 is the blue of the second pixel, in A, R, G, B order.
        top->getRow(y)[4 + 3] = 200; // right column blue
    }
    NodePtr<GPUImageLightenMode> lighten(new GPUImageLightenMode());
    ASSERT_TRUE(lighten->initialize());
    lighten->setSecondImage(top.get());
    lighten->setStrength(1.0f);

    auto image = makeFilledImage(40, 12, 255, 10, 10, 10);
    ASSERT_TRUE(runTiledFilterChain(*image, TestFilterChain(lighten.get(), lighten.get(), 0.0f), 2000));
    for (int y : { 0, 6, 11 })
    {
        // Pixel 3 reads the top at 3.5 / 40 * 2 = 0.175 columns and pixel 36 at 1.825. Both lie
        // outside the two column centres, 0.5 and 1.5, so no blending is expected. Lighten keeps
        // the base's 10 where the top has 0.
        EXPECT_NEAR(channelAt(*image, 3, y, 1), 220, 1);
        EXPECT_NEAR(channelAt(*image, 3, y, 3), 10, 1);
        EXPECT_NEAR(channelAt(*image, 36, y, 1), 10, 1);
        EXPECT_NEAR(channelAt(*image, 36, y, 3), 200, 1);
    }
    // Between the columns the top is sampled bilinearly: pixel 19 reads it at
    // 0.975 of its 2 columns, 0.525 of the red column.
    EXPECT_NEAR(channelAt(*image, 19, 6, 1), 116, 2);
}
