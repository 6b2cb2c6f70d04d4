/*
 * Holds a process-kept shader program to two rules: a good fragment text is asked for and compiled
 * once and then served from the same pointer, while a text that does not compile gives null on
 * each request and makes drawing fail.
 */
#include "OpsTestSupport.h"

#include "gpu/GLProgram.h"
#include "gpu/ShaderTexts.h"
#include "gpu/ops/SxProcessProgram.h"

#include <gtest/gtest.h>

TEST(GpuProcessProgram, BuildsOnceAndATextThatFailsIsRefusedEveryTime)
{
    GpuTestSession session;
    ASSERT_TRUE(makeSharedGLContextCurrent());
    // Kept for the process, as the operations keep theirs.
    static int asked = 0;
    static SxProcessProgram good([] { ++asked; return passthroughFragmentShaderText; });
    GLProgram* first = good.obtain();
    ASSERT_NE(first, nullptr);
    const int compiled = GLProgram::getCompiledProgramCount();
    EXPECT_EQ(good.obtain(), first);
    EXPECT_EQ(GLProgram::getCompiledProgramCount(), compiled) << "kept for the process";
    EXPECT_EQ(asked, 1);

    // The text uses an undeclared name, so its compile must fail.
    SxProcessProgram broken([] { return swizzleHelpersText + "void main() { gl_FragColor = missing; }\n"; });
    CapturingLogger log;
    EXPECT_EQ(broken.obtain(), nullptr);
    EXPECT_EQ(broken.obtain(), nullptr) << "tried again, refused again";
    EXPECT_FALSE(broken.draw({}, fullViewportPositions(), fullTextureCoordinates()));
    EXPECT_GE(log.lines.size(), 2);
    releaseSharedGLContext();
}
