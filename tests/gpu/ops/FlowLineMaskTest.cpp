#include "../GpuTestSupport.h"

#include "core/SxImageAlphaByte.h"
#include "gpu/ops/FlowLineMask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

namespace
{
    // Light ground with dark diagonal stripes, 32 pixels apart along x + y.
    std::unique_ptr<SxImageAlphaByte> gpuFlowStripes(int side)
    {
        auto mask = std::make_unique<SxImageAlphaByte>(side, side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                mask->getRowPointer(y)[x] = (x + y) % 32 < 5 ? 40 : 220;
        return mask;
    }

    double gpuDistanceToStripe(int x, int y)
    {
        const int along = (x + y) % 32;
        const int steps = along < 5 ? 0 : std::min(along - 4, 32 - along);
        return steps / 1.41421356;
    }

    bool sameMaskBytes(const SxImageAlphaByte& a, const SxImageAlphaByte& b)
    {
        return a.width == b.width && a.height == b.height
               && std::memcmp(a.pixels, b.pixels, (size_t) a.width * (size_t) a.height) == 0;
    }
}

TEST(FlowLineMask, FlatMaskGivesNoLines)
{
    GpuTestSession session;
    SxImageAlphaByte mask(120, 90);
    mask.fillRect(SxRect::forImage(120, 90), 150);
    ASSERT_TRUE(flowLineMask(mask, 1.0f, 40.0f, 2.0f));
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_EQ(mask.getValue(x, y), 0) << x << "," << y;
}

TEST(FlowLineMask, LinesLieOnlyAlongTheStripes)
{
    GpuTestSession session;
    auto stripes = gpuFlowStripes(256);
    ASSERT_TRUE(flowLineMask(*stripes, 1.0f, 40.0f, 2.0f));
    int lit = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            if (stripes->getValue(x, y) != 0)
            {
                ++lit;
                ASSERT_LE(gpuDistanceToStripe(x, y), 4.0) << x << "," << y;
            }
    EXPECT_GT(lit, 256 * 3) << "the stripes are found";
}

TEST(FlowLineMask, UnusableSettingsLeaveTheMask)
{
    GpuTestSession session;
    auto stripes = gpuFlowStripes(64);
    auto original = gpuFlowStripes(64);
    EXPECT_FALSE(flowLineMask(*stripes, 1.0f, 4.0f, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(flowLineMask(*stripes, std::numeric_limits<float>::infinity(), 4.0f, 2.0f));
    EXPECT_FALSE(flowLineMask(*stripes, 1.0f, 4.0f, 1.0e6f)) << "beyond the tensor blur's range";
    EXPECT_TRUE(sameMaskBytes(*stripes, *original));
}

// Runs only in the process whose EGL loader finds no vendor (tests.cmake).
TEST(GpuNoEglFlowLineMask, FailsAndLeavesTheMask)
{
    if (gpuTestMode() != "noegl")
        GTEST_SKIP() << "needs SX_GPU_TEST_MODE=noegl and no EGL vendor";
    GpuTestSession session;
    auto stripes = gpuFlowStripes(64);
    auto original = gpuFlowStripes(64);
    EXPECT_FALSE(flowLineMask(*stripes, 1.0f, 4.0f, 2.0f));
    EXPECT_TRUE(sameMaskBytes(*stripes, *original));
}
