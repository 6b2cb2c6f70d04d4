/*
 * Exercises the GPU layer on the desktop-GL back end: the kind of context made, repeated
 * make-current calls, shader texts that carry precision words, and the graph and tile checks. The
 * fixture sets the back-end flag before each test body, which then opens a session and makes the
 * shared context current or leaves that to a shared helper. Those helpers hold the expectations on
 * pixel bytes, so the results are judged by the same rules whichever back end runs.
 */
#include "GpuTestSupport.h"

#include "gpu/GLProgram.h"
#include "gpu/ShaderTexts.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

// Runs only in the process that switches to the desktop-GL back end before
// its first GPU use (tests.cmake).
class GpuDesktop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp at once and keeps the test body from running, so in any
        // other mode the flag below stays untouched.
        if (gpuTestMode() != "desktop")
            GTEST_SKIP() << "needs SX_GPU_TEST_MODE=desktop";
        useDesktopGL = true;
    }
};

TEST_F(GpuDesktop, ContextIsDesktopOpenGL)
{
    GpuTestSession session;
    ASSERT_TRUE(makeSharedGLContextCurrent());
    const juce::String version((const char*) glGetString(GL_VERSION));
    // The version string of an ES context starts with "OpenGL ES" by specification, so the prefix
    // tells the two kinds apart. glGetString needs the current context made above.
    EXPECT_FALSE(version.startsWith("OpenGL ES")) << version;
    EXPECT_NE(GPUImageOpenGLESContext::sharedInstance()->wglContext, nullptr);
    EXPECT_EQ(GPUImageOpenGLESContext::sharedInstance()->context, nullptr) << "no ES context is made";
}

TEST_F(GpuDesktop, SecondMakeCurrentOnOneThreadDoesNotBindAgain)
{
    GpuTestSession session;
    ASSERT_TRUE(makeSharedGLContextCurrent());
    // The count is read after the first call and compared with itself, so binds made earlier in
    // the process do not matter. The second call raises the use count to 2 without another bind.
    const int binds = GPUImageOpenGLESContext::getBindCallCount();
    ASSERT_TRUE(makeSharedGLContextCurrent());
    EXPECT_EQ(GPUImageOpenGLESContext::getBindCallCount(), binds);
    EXPECT_EQ(GPUImageOpenGLESContext::sharedInstance()->useCount, 2);

    releaseSharedGLContextFully();
    // EGL keeps a current context per thread and per client API, and eglGetCurrentContext answers
    // for the API bound last. Desktop GL has to be selected first, or the answer could be about
    // ES.
    eglBindAPI(EGL_OPENGL_API);
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
}

TEST_F(GpuDesktop, TextsCompileWithoutPrecisionWords)
{
    GpuTestSession session;
    ASSERT_TRUE(makeSharedGLContextCurrent());

    // The two texts carry precision words as a default statement and on a uniform, a varying and
    // an attribute, so each of these places has to compile on desktop GL.
    const juce::String withWords = "precision highp float;\nuniform mediump float amount;\n"
                                   "varying lowp vec2 textureCoordinate;\n"
                                   "void main() { gl_FragColor = vec4(amount); }\n";
    const juce::String vertex = "attribute highp vec4 position;\nvarying lowp vec2 textureCoordinate;\n"
                                "void main() { gl_Position = position; textureCoordinate = position.xy; }\n";
    GLProgram stripped(vertex, withWords);
    EXPECT_TRUE(stripped.link()) << stripped.programLog();

    const juce::String pairs[][2] = {
        { defaultVertexShaderText, passthroughFragmentShaderText },
        { twoInputVertexShaderText, passthroughFragmentShaderText },
        { nearbyTexelVertexShaderText, convolution3x3FragmentShaderText },
        { defaultVertexShaderText, swizzleHelpersText + alphaHelpersText + colourSpaceHelpersText
                                       + "void main() { gl_FragColor = vec4(0.0); }\n" },
    };
    for (const auto& pair : pairs)
    {
        GLProgram program(pair[0], pair[1]);
        program.addAttribute("position");
        program.addAttribute("inputTextureCoordinate");
        EXPECT_TRUE(program.link()) << program.programLog();
    }
}

TEST_F(GpuDesktop, GraphGivesTheSameBytesAsOnEs)
{
    expectPassThroughChainKeepsBytes();
}

TEST_F(GpuDesktop, TiledRunsGiveTheSameBytesAsOnEs)
{
    expectTiledPassThroughKeepsBytes();
    expectTiledConvolutionMatchesOneTile();
}
