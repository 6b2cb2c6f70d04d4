/*
 * Checks flowLineMask, which replaces a byte mask by its lines in place, on flat and striped
 * masks, with refused settings and without a GPU. The stripe fixture is called twice where a test
 * needs an untouched reference for the mask it hands over.
 */
#include "../GpuTestSupport.h"
#include "tests/imaging/mask/FlowStripeFixture.h"

#include "core/SxImageAlphaByte.h"
#include "gpu/ops/FlowLineMask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

namespace
{
    bool sameMaskBytes(const SxImageAlphaByte& a, const SxImageAlphaByte& b)
    {
        // The sizes are compared first, so memcmp reads the same number of bytes from both masks.
        return a.width == b.width && a.height == b.height
               && std::memcmp(a.pixels, b.pixels, (size_t) a.width * (size_t) a.height) == 0;
    }
}

TEST(FlowLineMask, FlatMaskGivesNoLines)
{
    GpuTestSession session;
    SxImageAlphaByte mask(120, 90);
    // A value other than 0, so the zeros expected below can only come from the operation having
    // written the mask.
    mask.fillRect(SxRect::forImage(120, 90), 150);
    ASSERT_TRUE(flowLineMask(mask, 1.0f, 40.0f, 2.0f));
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_EQ(mask.getValue(x, y), 0) << x << "," << y;
}

TEST(FlowLineMask, LinesLieOnlyAlongTheStripes)
{
    GpuTestSession session;
    auto stripes = flowStripeFixture::stripes(256);
    ASSERT_TRUE(flowLineMask(*stripes, 1.0f, 40.0f, 2.0f));
    bool allNear = false;
    // The count also guards the next check: a mask with no lit pixel has none away from the
    // stripes either.
    EXPECT_GT(flowStripeFixture::litNearStripes(*stripes, 4.0, allNear), 256 * 3) << "the stripes are found";
    EXPECT_TRUE(allNear) << "lines only along the stripes";
}

TEST(FlowLineMask, UnusableSettingsLeaveTheMask)
{
    GpuTestSession session;
    auto stripes = flowStripeFixture::stripes(64);
    auto original = flowStripeFixture::stripes(64);
    EXPECT_FALSE(flowLineMask(*stripes, 1.0f, 4.0f, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(flowLineMask(*stripes, std::numeric_limits<float>::infinity(), 4.0f, 2.0f));
    EXPECT_FALSE(flowLineMask(*stripes, 1.0f, 4.0f, 1.0e6f)) << "beyond the tensor blur's range";
    // One comparison covers all three refusals, since they ran on the same mask.
    EXPECT_TRUE(sameMaskBytes(*stripes, *original));
}

// Runs only in the process whose EGL loader finds no vendor (tests.cmake).
TEST(GpuNoEglFlowLineMask, FailsAndLeavesTheMask)
{
    if (gpuTestMode() != "noegl")
        GTEST_SKIP() << "needs SX_GPU_TEST_MODE=noegl and no EGL vendor";
    GpuTestSession session;
    auto stripes = flowStripeFixture::stripes(64);
    auto original = flowStripeFixture::stripes(64);
    // These settings are finite and small, unlike the refused ones above.
    EXPECT_FALSE(flowLineMask(*stripes, 1.0f, 4.0f, 2.0f));
    EXPECT_TRUE(sameMaskBytes(*stripes, *original));
}
