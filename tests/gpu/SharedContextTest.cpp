/*
 * Checks the life of the shared GL context: set-up on first use, the use count, the texture limit
 * and the binding to one thread at a time. All tests work on one process-wide holder, so they read
 * counters relative to a baseline and rely on each session to end with a full release. The
 * hand-over test alone manages its sessions piece by piece, because two threads need the lock and
 * the context in turn.
 */
#include "GpuTestSupport.h"

#include "gpu/ops/TiledFilterChain.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <thread>

namespace
{
    bool contextBoundHere()
    {
        // The first comparison is needed because before the set-up both sides of the second are
        // null and would count as equal. EGL keeps the current context per thread, so the answer
        // holds for the calling thread only.
        return eglGetCurrentContext() != EGL_NO_CONTEXT
               && eglGetCurrentContext() == GPUImageOpenGLESContext::sharedInstance()->context;
    }

    int useCount() { return GPUImageOpenGLESContext::sharedInstance()->useCount; }
}

TEST(GpuSharedContext, FirstMakeCurrentSetsUpAndLaterOnesOnlyBind)
{
    GpuTestSession session;
    auto* holder = GPUImageOpenGLESContext::sharedInstance();
    ASSERT_EQ(useCount(), 0);

    // An earlier test in the process may have set the context up already; the expected count then
    // stays the same, and the test passes in any order.
    const bool firstUse = holder->context == nullptr;
    const int setUps = GPUImageOpenGLESContext::getSetUpCount();

    ASSERT_TRUE(makeSharedGLContextCurrent());
    EXPECT_EQ(GPUImageOpenGLESContext::getSetUpCount(), setUps + (firstUse ? 1 : 0));
    EXPECT_TRUE(contextBoundHere());
    const juce::String version((const char*) glGetString(GL_VERSION));
    EXPECT_TRUE(version.startsWith("OpenGL ES")) << version;

    const int bindCalls = GPUImageOpenGLESContext::getBindCallCount();
    ASSERT_TRUE(makeSharedGLContextCurrent());
    EXPECT_EQ(GPUImageOpenGLESContext::getSetUpCount(), setUps + (firstUse ? 1 : 0));
    EXPECT_EQ(GPUImageOpenGLESContext::getBindCallCount(), bindCalls + 1) << "one eglMakeCurrent per call";
}

TEST(GpuSharedContext, UseCountPairsMakeCurrentAndRelease)
{
    GpuTestSession session;
    ASSERT_EQ(useCount(), 0);

    // Three calls and one release leave a count of 2, and the context stays bound while the count
    // is above zero.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(makeSharedGLContextCurrent());
    releaseSharedGLContext();
    EXPECT_EQ(useCount(), 2);
    EXPECT_TRUE(contextBoundHere());

    releaseSharedGLContextFully();
    EXPECT_EQ(useCount(), 0);
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);

    // A release without a partner is counted, not ignored, so the count drops below zero. The full
    // release that follows sets it to 0 whatever it was.
    releaseSharedGLContext();
    EXPECT_EQ(useCount(), -1);
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);

    releaseSharedGLContextFully();
    EXPECT_EQ(useCount(), 0);
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
}

TEST(GpuSharedContext, StartUpQueriesEndUnboundWithTheTextureLimit)
{
    GpuTestSession session;

    // The two pairs that start-up runs before the main window exists.
    ASSERT_TRUE(makeSharedGLContextCurrent());
    // Copied into a string before the release, as the text behind the GL pointer belongs to the
    // context.
    const juce::String version((const char*) glGetString(GL_VERSION));
    releaseSharedGLContext();

    ASSERT_TRUE(makeSharedGLContextCurrent());
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    maxTextureSize = limit;
    releaseSharedGLContext();

    EXPECT_FALSE(version.isEmpty());
    EXPECT_EQ(useCount(), 0);
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
    EXPECT_EQ(maxTextureSize, 16384) << "llvmpipe's limit";
}

TEST(GpuSharedContext, EsPathMakesNoDesktopObjects)
{
    GpuTestSession session;
    ASSERT_TRUE(makeSharedGLContextCurrent());
    // Looked at only after the context was made, since null members before the set-up would prove
    // nothing.
    auto* holder = GPUImageOpenGLESContext::sharedInstance();
    EXPECT_EQ(holder->wglContext, nullptr);
    EXPECT_EQ(holder->hostComponent, nullptr);
}

TEST(GpuSharedContext, TextureLimitOverrideOnlyLowers)
{
    GpuTestSession session;
    ASSERT_TRUE(makeSharedGLContextCurrent());
    const int real = queryMaxTextureSize();

    GPUImageOpenGLESContext::setMaxTextureSizeOverride(1024);
    EXPECT_EQ(queryMaxTextureSize(), 1024);
    // With a real limit of 16384 this asks for 32768 and still gets 16384; the override after it,
    // 0, means none.
    GPUImageOpenGLESContext::setMaxTextureSizeOverride(real * 2);
    EXPECT_EQ(queryMaxTextureSize(), real);
    GPUImageOpenGLESContext::setMaxTextureSizeOverride(0);
    EXPECT_EQ(queryMaxTextureSize(), real);
}

// The context is bound to one thread at a time: another thread cannot take it
// until the holder lets it go, and its GPU work fails cleanly meanwhile.
TEST(GpuSharedContext, HandOverBetweenThreads)
{
    // The inner session ends with the lambda, so the filter is ready while neither the lock nor
    // the context is held.
    auto filter = [] {
        GpuTestSession session;
        return makePassthroughFilter();
    }();
    auto image = makeDistinctBytesImage(64, 48);
    auto original = copyOf(*image);

    // Made current without a session on purpose: the second thread below takes the render lock,
    // and holding it here across the join would deadlock.
    ASSERT_TRUE(makeSharedGLContextCurrent()); // thread A holds it

    // Both start as true, the opposite of what is expected, so a thread that did nothing could not
    // pass.
    bool madeCurrentElsewhere = true, ranElsewhere = true;
    std::thread([&] {
        madeCurrentElsewhere = makeSharedGLContextCurrent();
        ranElsewhere = runTiledFilterChain(*image, TestFilterChain(filter.get(), filter.get(), 0.0f), 2000);
    }).join();

    EXPECT_FALSE(madeCurrentElsewhere);
    EXPECT_FALSE(ranElsewhere);
    EXPECT_TRUE(sameBytes(*image, *original));

    releaseSharedGLContextFully();
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);

    bool ranAfterHandOver = false;
    // New content, so the comparison after the hand-over is with bytes the failed run did not see.
    image->fill(0x11223344u);
    auto filled = copyOf(*image);
    std::thread([&] {
        // This session also unbinds the context when the thread's work ends; otherwise it would
        // stay with that thread.
        GpuTestSession session;
        ranAfterHandOver = runTiledFilterChain(*image, TestFilterChain(filter.get(), filter.get(), 0.0f), 2000);
    }).join();

    EXPECT_TRUE(ranAfterHandOver);
    EXPECT_TRUE(sameBytes(*image, *filled));

    // The filter was declared before this session and would outlive it at the end of the scope.
    // The reset makes its clean-up run while the lock is held and before the context is released.
    GpuTestSession session;
    filter.reset();
}
