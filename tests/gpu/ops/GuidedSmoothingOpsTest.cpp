/*
 * Checks the three operations that smooth an image along an orientation field: how they plan
 * margins and tiles, that tiles give nearly the same result as one piece, and how they treat short
 * masks, empty images and bad settings. The field is made from the test image by the structure
 * tensor step, and the edge-aware operation also takes a mask of the image's edges. A further test
 * covers priming the shared context, which must leave it made but not current.
 */
#include "OpsTestSupport.h"

#include "core/SxImageAlphaByte.h"
#include "gpu/ops/GuidedSmoothingOps.h"
#include "gpu/ops/StructureTensorAngles.h"

#include <EGL/egl.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace
{
    // Works on a copy, so the image stays usable as input. Null means the field could not be
    // computed, which callers assert against before using it.
    RasterPtr makeFullSizeField(const SxImageRgbaBytes& image)
    {
        auto field = copyOf(image);
        if (! computeStructureTensorAngles(*field, 1.0f, 15.0f, true))
            return nullptr;
        return field;
    }

    // Edges of the image as a mask: 255 where red changes by more than 20.
    SxOwned<SxImageAlphaByte> makeEdgeMask(const SxImageRgbaBytes& image, int height)
    {
        SxOwned<SxImageAlphaByte> mask(new SxImageAlphaByte(image.width, height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < image.width; ++x)
            {
                // The last column is compared with itself, so it never counts as an edge.
                const int right = std::min(x + 1, image.width - 1);
                const int step = std::abs(channelAt(image, right, y, 1) - channelAt(image, x, y, 1));
                mask->getRowPointer(y)[x] = step > 20 ? 255 : 0;
            }
        return mask;
    }

    // Counts channels, not pixels, so one pixel can add up to four.
    int countChannelsDifferingBeyond(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, int tolerance)
    {
        int count = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                for (int c = 0; c < 4; ++c)
                    count += std::abs(channelAt(a, x, y, c) - channelAt(b, x, y, c)) > tolerance ? 1 : 0;
        return count;
    }
}

TEST(GpuGuidedSmoothingOps, PlanMarginsAndFieldTiles)
{
    SxGuidedSmoothingPlan plan;
    // A single pass reserves twice its reach: 10 * 1.5 * 2 = 30 image pixels. The field has half
    // the image's width, so its margin is 15.
    ASSERT_TRUE(planGuidedSmoothing(2000, 1500, 1000, 750, 10.0f, 1.5f, 1, 1.0f, 16384, plan));
    EXPECT_EQ(plan.imageMargin, 30);
    EXPECT_EQ(plan.fieldMarginX, 15);
    EXPECT_EQ(plan.side, 2000);
    EXPECT_EQ(plan.fieldSideX, 1000);

    // Rows follow the height ratio, not the width's.
    ASSERT_TRUE(planGuidedSmoothing(2000, 1500, 1000, 500, 10.0f, 1.5f, 1, 1.0f, 1024, plan));
    // 972 plus a margin of 30 on both sides would be 1032, over the limit of 1024, so the side
    // becomes 964. The field tile is then 482 wide and, at a third of the height, 321 high, with
    // the fraction cut off.
    EXPECT_EQ(plan.side, 1024 - 60) << "95 % of 1024 (972) shrunk to leave room for both margins";
    EXPECT_EQ(plan.fieldSideX, plan.side / 2);
    EXPECT_EQ(plan.fieldSideY, plan.side / 3);
    EXPECT_EQ(plan.fieldMarginY, 10);

    // Three passes reach 3 x 15; lengths below 1 count as 1.
    ASSERT_TRUE(planGuidedSmoothing(2000, 1500, 2000, 1500, 10.0f, 1.5f, 3, 1.0f, 16384, plan));
    EXPECT_EQ(plan.imageMargin, 45);
    // The length 0.2 is raised to 1, so four passes reach 4 * 1 * 2 = 8.
    ASSERT_TRUE(planGuidedSmoothing(2000, 1500, 2000, 1500, 0.2f, 2.0f, 4, 1.0f, 16384, plan));
    EXPECT_EQ(plan.imageMargin, 8);

    // The side shrinks until side and margins fit; nothing fits, nothing planned.
    ASSERT_TRUE(planGuidedSmoothing(3000, 3000, 3000, 3000, 100.0f, 1.0f, 1, 1.0f, 1024, plan));
    // The margin is 100 * 2 = 200 on each side. At length 300 it would be 600, and two of those
    // alone exceed 1024.
    EXPECT_EQ(plan.side, 1024 - 400);
    EXPECT_FALSE(planGuidedSmoothing(3000, 3000, 3000, 3000, 300.0f, 1.0f, 1, 1.0f, 1024, plan));
}

TEST(GpuGuidedSmoothingOps, TilesMatchOneTile)
{
    GpuTestSession session;
    const auto input = makePhotoLikeImage(1800, 1200, 12, 8);
    const auto field = makeFullSizeField(*input);
    ASSERT_NE(field, nullptr);
    const auto mask = makeEdgeMask(*input, input->height);

    using Run = std::function<bool(SxImageRgbaBytes&, int)>;
    // The operations take their arguments in different orders, so each is wrapped to take just an
    // image and a pass count. The wrappers refer to the field and mask above, which must outlive
    // them.
    const std::pair<const char*, Run> operations[] = {
        { "anisotropic", [&](SxImageRgbaBytes& image, int passes)
          { return applyAnisotropicSmoothGpu(image, *field, 10.0f, 1.5f, passes); } },
        { "edge flow", [&](SxImageRgbaBytes& image, int passes)
          { return applyEdgeFlowGpu(image, *field, 10.0f, passes, 1.5f); } },
        { "edge aware", [&](SxImageRgbaBytes& image, int passes)
          { return applyEdgeFlowEdgeAwareGpu(image, *field, *mask, 10.0f, 0.5f, 1.5f, passes); } },
    };
    for (const auto& [name, run] : operations)
        for (const int passes : { 1, 3 })
        {
            SCOPED_TRACE(juce::String(name) + ", passes " + juce::String(passes));
            auto whole = copyOf(*input);
            ASSERT_TRUE(run(*whole, passes));
            // Without this, an operation that did nothing would pass the comparison of tiled and
            // whole results.
            EXPECT_FALSE(sameBytes(*whole, *input));
            auto tiled = copyOf(*input);
            {
                // The block ends the lowered limit before the next round, whose whole image must
                // again be processed under the normal one.
                LoweredTextureLimit limit(1024);
                ASSERT_TRUE(run(*tiled, passes));
            }
            // Tiles sample the field and the image at other texture
            // coordinates, so a streamline that grazes a sharp turn of the
            // field can land a texel apart: a handful of channels in millions
            // move by 3.
            EXPECT_LE(maxByteDifference(*tiled, *whole), 3);
            EXPECT_LE(countChannelsDifferingBeyond(*tiled, *whole, 2), 10);
        }
}

TEST(GpuGuidedSmoothingOps, EdgeMaskBeyondItsReachCountsAsZero)
{
    GpuTestSession session;
    const auto input = makePhotoLikeImage(600, 400, 10, 9);
    const auto field = makeFullSizeField(*input);
    ASSERT_NE(field, nullptr);

    // The short mask covers the first 250 of 400 rows. The padded one has the same rows followed
    // by zeros, so equal output shows that the absent rows are read as 0.
    const auto shortMask = makeEdgeMask(*input, 250);
    SxOwned<SxImageAlphaByte> padded(new SxImageAlphaByte(600, 400));
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 600; ++x)
            padded->getRowPointer(y)[x] = y < 250 ? shortMask->getRowPointer(y)[x] : 0;

    auto withShort = copyOf(*input);
    auto withPadded = copyOf(*input);
    ASSERT_TRUE(applyEdgeFlowEdgeAwareGpu(*withShort, *field, *shortMask, 8.0f, 0.5f, 1.0f, 2));
    ASSERT_TRUE(applyEdgeFlowEdgeAwareGpu(*withPadded, *field, *padded, 8.0f, 0.5f, 1.0f, 2));
    // Both runs use the same image size and settings, so no rounding tolerance is needed.
    EXPECT_TRUE(sameBytes(*withShort, *withPadded));
}

TEST(GpuGuidedSmoothingOps, PrimeLeavesTheContextMadeAndUnbound)
{
    GpuTestSession session;
    // Starts without a context, so the one found after priming must have been made by it.
    releaseSharedGLContextFully();
    const int before = GPUImageOpenGLESContext::sharedInstance()->useCount;
    ASSERT_TRUE(primeSharedGLContext());
    EXPECT_NE(GPUImageOpenGLESContext::sharedInstance()->context, nullptr);
    // Priming must give back the use it takes, otherwise the count would grow with every call.
    EXPECT_EQ(GPUImageOpenGLESContext::sharedInstance()->useCount, before);
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
}

TEST(GpuGuidedSmoothingOps, BadSettingsAreRefusedAndLeaveTheImage)
{
    GpuTestSession session;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto input = makeNoiseImage(80, 60, 4);
    const auto field = makeFilledImage(80, 60, 128, 200, 0, 0);
    const SxImageRgbaBytes noField;
    SxImageAlphaByte mask(80, 60);
    const SxImageAlphaByte noMask;

    auto image = copyOf(*input);
    // Each call spoils one argument and keeps the others usable, so the refusal can be put down to
    // that argument. The image is shared and compared once at the end.
    EXPECT_FALSE(applyAnisotropicSmoothGpu(*image, noField, 5.0f, 1.0f, 1));
    EXPECT_FALSE(applyAnisotropicSmoothGpu(*image, *field, nan, 1.0f, 1));
    EXPECT_FALSE(applyAnisotropicSmoothGpu(*image, *field, 5.0f, nan, 1));
    // By the margin rule of the plan test this needs 9000 * 1 * 2 = 18000 pixels on each side,
    // 36000 before any image content.
    EXPECT_FALSE(applyAnisotropicSmoothGpu(*image, *field, 9000.0f, 1.0f, 1)) << "the margin does not fit";
    EXPECT_FALSE(applyEdgeFlowGpu(*image, *field, 5.0f, 1, std::numeric_limits<float>::infinity()));
    EXPECT_FALSE(applyEdgeFlowEdgeAwareGpu(*image, *field, mask, 5.0f, nan, 1.0f, 1));
    EXPECT_FALSE(applyEdgeFlowEdgeAwareGpu(*image, *field, noMask, 5.0f, 0.5f, 1.0f, 1));
    EXPECT_TRUE(sameBytes(*image, *input));

    SxImageRgbaBytes empty(0, 0);
    // An image without pixels succeeds, as there is nothing to smooth.
    EXPECT_TRUE(applyAnisotropicSmoothGpu(empty, *field, 5.0f, 1.0f, 1));
    EXPECT_TRUE(applyEdgeFlowGpu(empty, *field, 5.0f, 1, 1.0f));
}
