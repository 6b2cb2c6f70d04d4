/*
 * Checks that the shadow, wet paint and region mask operations return false when there is no EGL
 * driver and leave the caller's data as it was. Image bytes must still equal the input, and mask
 * pointers must still be null. The fixture skips the test in other modes.
 */
#include "OpsTestSupport.h"

#include "core/SxImageAlphaByte.h"
#include "gpu/ops/RegionMaskOps.h"
#include "gpu/ops/ShadowOps.h"
#include "gpu/ops/WetPaintOps.h"
#include "imaging/strokes/FloatPlane.h"
#include "imaging/strokes/SxShading.h"

#include <gtest/gtest.h>

// Runs only in the process whose EGL loader finds no vendor (tests.cmake).
class GpuNoEglWatercolourShadows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip raised in SetUp also keeps the test body from running.
        if (gpuTestMode() != "noegl")
            GTEST_SKIP() << "needs SX_GPU_TEST_MODE=noegl and no EGL vendor";
    }
};

TEST_F(GpuNoEglWatercolourShadows, EveryOperationFailsAndLeavesItsOutputs)
{
    GpuTestSession session;
    const auto input = makeNoiseImage(64, 48, 5);
    FloatPlane heights(64, 48);
    for (int i = 0; i < 64 * 48; ++i)
        heights.data[i] = (float) (i % 17);
    SxShading shading;
    SxImageAlphaByte tone(64, 48), id(64, 48), edge(64, 48);

    // One image goes through all four calls, so the single byte comparison after them covers each
    // call.
    auto image = copyOf(*input);
    EXPECT_FALSE(renderPaperShadowGpu(*image, heights, shading, 0, 1.0f));
    EXPECT_FALSE(renderPaperShadowDualDepthGpu(*image, heights, heights, shading, 0, 1.0f));
    EXPECT_FALSE(renderDropShadowGpu(*image, heights, shading, 1.0f, 1.0f));
    EXPECT_FALSE(paintWetRegionsGpu(*image, *input, tone, id, edge, { 0x204080ffu }, 0.5f, 0.5f, 0.5f, 0, 1.0f));
    EXPECT_TRUE(sameBytes(*image, *input));

    // The pointers start as null, so a mask handed out despite the failure would show in the
    // checks below.
    SxImageAlphaByte* toneMask = nullptr;
    SxImageAlphaByte* idMask = nullptr;
    SxImageAlphaByte* edgeMask = nullptr;
    EXPECT_FALSE(buildRegionMasksGpu(toneMask, idMask, edgeMask, *input, { 0x204080ffu }, 3.0f, 0.0f, 1.0f, false, 1.0f));
    EXPECT_EQ(toneMask, nullptr);
    EXPECT_EQ(idMask, nullptr);
    EXPECT_EQ(edgeMask, nullptr);
}
