#include "TessarynEffectTestSupport.h"

#include "../LayerTestSupport.h"

#include "gpu/GPUImageOpenGLESContext.h"

#include <EGL/egl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// Runs in a process of its own whose EGL loader finds no vendor (see
// tests/layers/tests.cmake); skipped in the normal run.
TEST(TessarynNoEgl, ARenderWithoutEglReportsFailureAndSavesNothing)
{
    const char* mode = std::getenv("SX_GPU_TEST_MODE");
    if (mode == nullptr || std::string(mode) != "noegl")
        GTEST_SKIP() << "runs only without an EGL vendor";

    auto source = makeScene(64, 48, 21);
    TessarynEffect effect;

    for (bool final : { false, true })
    {
        LayerRenderContext context;
        context.imageBelow = source.get();
        context.finalRender = final;
        EXPECT_EQ(effect.renderIfNeeded(context), nullptr) << "final " << final;
        EXPECT_TRUE(effect.isDirty());
        EXPECT_EQ(effect.brushSourceImage, nullptr);
        EXPECT_EQ(GPUImageOpenGLESContext::sharedInstance()->useCount, 0);
        EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
    }

    // Through the stack, which then answers no result.
    LayerManager stack;
    stack.appendLayer(new TestBaseLayer(source.get()));
    auto* stacked = new TessarynEffect();
    stack.appendLayer(stacked);
    stack.finalRender = true;
    EXPECT_EQ(stack.renderStack(nullptr, false, true), nullptr);
    EXPECT_TRUE(stacked->isDirty());
}
