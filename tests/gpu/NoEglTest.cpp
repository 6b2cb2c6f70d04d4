/*
 * Checks that context set-up and filter drawing fail in an orderly way when EGL finds no vendor.
 * The fixture skips its tests in any other process mode. What counts as orderly is a logged
 * reason, a use count still at zero and image bytes left untouched.
 */
#include "GpuTestSupport.h"

#include "gpu/ShaderTexts.h"
#include "gpu/ops/TiledFilterChain.h"

#include <gtest/gtest.h>

// Runs only in the process whose EGL loader finds no vendor (tests.cmake).
class GpuNoEgl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (gpuTestMode() != "noegl")
            GTEST_SKIP() << "needs SX_GPU_TEST_MODE=noegl and no EGL vendor";
    }
};

TEST_F(GpuNoEgl, MakeCurrentFailsLogsAndRetriesTheSetUp)
{
    GpuTestSession session;
    CapturingLogger log;
    // A baseline, because the counter belongs to the whole process and an earlier test may have
    // raised it.
    const int setUps = GPUImageOpenGLESContext::getSetUpCount();

    EXPECT_FALSE(makeSharedGLContextCurrent());
    EXPECT_EQ(GPUImageOpenGLESContext::sharedInstance()->context, nullptr);
    EXPECT_EQ(GPUImageOpenGLESContext::sharedInstance()->useCount, 0);
    ASSERT_FALSE(log.lines.isEmpty());
    EXPECT_TRUE(log.lines.joinIntoString("\n").contains("EGL")) << log.lines.joinIntoString("\n");

    EXPECT_FALSE(makeSharedGLContextCurrent());
    EXPECT_EQ(GPUImageOpenGLESContext::getSetUpCount(), setUps + 2) << "each make-current tries the set-up again";
}

TEST_F(GpuNoEgl, OperationsFailAndLeaveTheImageAsItWas)
{
    GpuTestSession session;
    auto image = makeDistinctBytesImage(40, 30);
    auto original = copyOf(*image);

    NodePtr<GPUImageFilter> filter(new GPUImageFilter());
    filter->useProgramCache = true;
    EXPECT_FALSE(filter->initWithFragmentText(passthroughFragmentShaderText));

    // Both routes have to fail: 40 x 30 fits in one tile of 2000, while a limit of 16 calls for
    // several.
    EXPECT_FALSE(runTiledFilterChain(*image, TestFilterChain(filter.get(), filter.get(), 0.0f), 2000));
    EXPECT_FALSE(runTiledFilterChain(*image, TestFilterChain(filter.get(), filter.get(), 4.0f), 16));
    EXPECT_TRUE(sameBytes(*image, *original));
}
