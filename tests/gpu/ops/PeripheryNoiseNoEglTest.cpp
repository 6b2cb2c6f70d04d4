/*
 * Checks that the lighting, noise, multi-pass, edge, Lab and mask operations report failure when
 * no GL context can be made. The image calls run first on one image, then the mask calls on one
 * mask, and each raster is compared with its starting bytes after its group. The CPU fill comes
 * last because it is expected to succeed without a GPU.
 */
#include "OpsTestSupport.h"

#include "core/SxImageAlphaByte.h"
#include "gpu/ops/BumpLightingOps.h"
#include "gpu/ops/EdgeGuidedOps.h"
#include "gpu/ops/FractalNoiseOps.h"
#include "gpu/ops/GenerateRoughenImageThread.h"
#include "gpu/ops/HandTintOps.h"
#include "gpu/ops/LabOps.h"
#include "gpu/ops/MaskTilePaste.h"
#include "gpu/ops/MultiPassOps.h"
#include "gpu/ops/NoiseMapOps.h"
#include "gpu/ops/TensorGuidedOps.h"

#include <gtest/gtest.h>

#include <vector>

// Runs only in the process whose EGL loader finds no vendor (tests.cmake).
class GpuNoEglNoise : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so machines with a working GPU don't
        // report false failures.
        if (gpuTestMode() != "noegl")
            GTEST_SKIP() << "needs SX_GPU_TEST_MODE=noegl and no EGL vendor";
    }
};

TEST_F(GpuNoEglNoise, EveryOperationFailsAndLeavesItsRaster)
{
    GpuTestSession session;
    const auto input = makeNoiseImage(64, 48, 3);
    SxImageAlphaByte map(64, 48);
    for (int i = 0; i < 64 * 48; ++i)
        map.pixels[i] = (uint8_t) (i * 7);
    // The snapshot also serves for the mask below, which starts as a copy of the map.
    const std::vector<uint8_t> mapBefore(map.pixels, map.pixels + 64 * 48);

    auto image = copyOf(*input);
    EXPECT_FALSE(applyBumpMapLightingGpu(*image, map, 1.0f, 0.0f, 45.0f, 5.0f, 1.0f, 1.0f));
    EXPECT_FALSE(applyFixedBumpMapLightingGpu(*image, map, 1.0f, 5.0f, 1.0f, 1.0f));
    EXPECT_FALSE(compositeHandTintGpu(*image, *input, 0, 1.0f));
    EXPECT_FALSE(applyFractalNoiseGpu(*image, 2.0f, 0.5f, 0.0f, 1.0f));
    EXPECT_FALSE(applyFractalNoise2Gpu(*image, 2.0f, 0.5f, 0.0f, 1.0f));
    EXPECT_FALSE(applyDiffuseGpu(*image, 2.0f, 2, 1.0f));
    EXPECT_FALSE(applyNeighbourPassesGpu(*image, 2));
    EXPECT_FALSE(applyRepeatedPassesGpu(*image, 2));
    EXPECT_FALSE(applyEdgeJitterGpu(*image, map, 2.0f, 10.0f, 1.0f, 2));
    EXPECT_FALSE(applyEdgeDiffuseGpu(*image, map, 2.0f, 1.0f, 2));
    EXPECT_FALSE(applyTensorGuidedPassesGpu(*image, *input, 4.0f, 2.0f, 1.0f, 0.0f, 2));
    EXPECT_FALSE(convertRgbToLabGpu(*image));
    EXPECT_FALSE(convertLabToRgbGpu(*image));
    EXPECT_TRUE(sameBytes(*image, *input));

    SxImageAlphaByte mask(map);
    EXPECT_FALSE(generateFractalNoiseMaskGpu(mask, 2.0f, 0.0f, 1.0f));
    EXPECT_FALSE(applyDiffuseGpu(mask, 2.0f, 2, 1.0f));
    EXPECT_FALSE(applyNeighbourPassesGpu(mask, 2));
    EXPECT_FALSE(applyRepeatedPassesGpu(mask, 2));
    EXPECT_FALSE(applyEdgeJitterGpu(mask, map, 2.0f, 10.0f, 1.0f, 2));
    EXPECT_FALSE(applyEdgeDiffuseGpu(mask, map, 2.0f, 1.0f, 2));
    EXPECT_FALSE(blurMaskWithNoiseMapGpu(mask, map, 0.0f, 2.0f, false));
    EXPECT_FALSE(roughenMaskEdgesGpu(mask, map, map, 0.0f, 2.0f, 1.0f));
    EXPECT_FALSE(makeToneRangeMaskGpu(*input, mask, 0.0f, 0));
    // Even a size of 1 is refused, since there is no context whose limit could be asked.
    EXPECT_FALSE(isMaxTextureSizeAtLeast(1));
    // This comparison must stay ahead of generateRoughenImage, which takes the mask as its target.
    EXPECT_EQ(std::vector<uint8_t>(mask.pixels, mask.pixels + 64 * 48), mapBefore);

    // The CPU fill needs no GPU.
    EXPECT_TRUE(generateRoughenImage(mask, 30.0f, 1.0f, 5));
    // Checked after the calls of both groups, so a context use left behind by one of them would
    // show here.
    EXPECT_EQ(GPUImageOpenGLESContext::sharedInstance()->useCount, 0);
}
