/*
 * Checks that the bilateral, lookup and smoothing operations fail cleanly when no GL context can
 * be made. The fixture skips the test in other modes, where these calls could succeed. One image
 * goes through the calls in turn and is compared with its source at the end, together with the use
 * count of the shared context.
 */
#include "OpsTestSupport.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaFloat.h"
#include "gpu/ops/BilateralOps.h"
#include "gpu/ops/ColourLookupOps.h"
#include "gpu/ops/GuidedSmoothingOps.h"
#include "gpu/ops/TensorSmoothingOps.h"

#include <gtest/gtest.h>

// Runs only in the process whose EGL loader finds no vendor (tests.cmake).
class GpuNoEglPeriphery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (gpuTestMode() != "noegl")
            GTEST_SKIP() << "needs SX_GPU_TEST_MODE=noegl and no EGL vendor";
    }
};

TEST_F(GpuNoEglPeriphery, EveryOperationFailsAndLeavesTheImage)
{
    GpuTestSession session;
    const auto input = makeNoiseImage(64, 48, 3);
    const auto field = makeFilledImage(64, 48, 200, 128, 0, 0);
    const auto lookup = makeFilledImage(512, 512, 255, 10, 20, 30);
    SxImageAlphaByte mask(64, 48);
    SxImageRgbaFloat tensor(64, 48);
    // The tile call takes its two offsets by address, so the zero needs a variable.
    const int zero = 0;

    auto image = copyOf(*input);
    EXPECT_FALSE(bilateralFilterGpu(*image, 4.0f, 1.0f, 1.0f));
    EXPECT_FALSE(bilateralFilterSinglePassGpu(*image, 4.0f, 1.0f, 1.0f, 2));
    EXPECT_FALSE(bilateralEdgeFilterGpu(*image, 4.0f, 1.0f, 1.0f, 2));
    EXPECT_FALSE(applyColourLookupGpu(*image, *lookup, 1.0f));
    EXPECT_FALSE(applyAnisotropicSmoothGpu(*image, *field, 5.0f, 1.0f, 1));
    EXPECT_FALSE(applyEdgeFlowGpu(*image, *field, 5.0f, 1, 1.0f));
    EXPECT_FALSE(applyEdgeFlowEdgeAwareGpu(*image, *field, mask, 5.0f, 0.5f, 1.0f, 1));
    EXPECT_FALSE(primeSharedGLContext());
    EXPECT_FALSE(smoothAnisotropicTensorGpu(*image, 10.0f, 0.8f, 30.0f, 2.0f, nullptr, nullptr));
    EXPECT_FALSE(smoothAnisotropicSinglePassGpu(*image, 10.0f, 0.8f, 2.0f, nullptr, nullptr, 0.0f));
    EXPECT_FALSE(smoothAnisotropicTileGpu(*image, 10.0f, 0.8f, 30.0f, 2.0f, tensor, &mask, &zero, &zero, 64));
    EXPECT_TRUE(sameBytes(*image, *input));
    // A count above 0 would mean that a failed call had kept its hold on the shared context.
    EXPECT_EQ(GPUImageOpenGLESContext::sharedInstance()->useCount, 0);
}
