/*
 * Checks the way image bytes take through a GL framebuffer: upload into it, then read back from
 * its texture. The upload multiplies colours by alpha; the dividing read undoes this and the plain
 * read does not. Each test opens a session and makes the shared context current before it creates
 * a target, since creating, uploading and reading need a current context. Exact comparisons of
 * whole images use opaque pixels, where multiplying and dividing change nothing.
 */
#include "SpriteTestSupport.h"

#include "gpu/sprites/FramebufferTransfer.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    // A framebuffer of the size, bound, with the session's context current.
    struct TestFramebuffer
    {
        TestFramebuffer(int width, int height) { made = createBoundTextureFramebuffer(width, height, framebuffer, texture); }
        ~TestFramebuffer()
        {
            glDeleteFramebuffers(1, &framebuffer);
            glDeleteTextures(1, &texture);
        }
        bool made = false;
        GLuint framebuffer = 0;
        GLuint texture = 0;
    };

    RasterPtr uploadedAndRead(const SxImageRgbaBytes& image, bool divide)
    {
        TestFramebuffer target(image.width, image.height);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so
        // compiles only in a function that returns void. The image comes back even after a
        // failure.
        EXPECT_TRUE(target.made);
        EXPECT_TRUE(uploadImageToFramebuffer(target.framebuffer, image));
        RasterPtr out(new SxImageRgbaBytes(image.width, image.height));
        EXPECT_TRUE(divide ? readTextureUnpremultiplied(0, target.texture, *out) : readTexture(0, target.texture, *out));
        return out;
    }
}

TEST(SpriteFramebufferTransfer, OpaquePixelsComeBackUnchangedAndRowsKeepTheirOrder)
{
    GpuTestSession session;
    ASSERT_TRUE(makeSharedGLContextCurrent());
    // Distinct bytes in an image that is wider than high make a flipped row order or a shifted
    // pixel visible.
    RasterPtr image = makeDistinctBytesImage(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image->getRow(y)[x * 4] = 255;
    EXPECT_TRUE(sameBytes(*uploadedAndRead(*image, true), *image));
    releaseSharedGLContext();
}

TEST(SpriteFramebufferTransfer, TranslucentPixelsAreDividedOnlyByTheDividingRead)
{
    GpuTestSession session;
    ASSERT_TRUE(makeSharedGLContextCurrent());
    struct Case
    {
        const char* name;
        bool divide;
        uint8_t pixel[4];   // A, R, G, B
        uint8_t expected[4];
        int tolerance;
    };
    // At alpha 128 the red 200 is stored as 200 * 128 / 255, about 100. Dividing gives 100 * 255 /
    // 128, about 199, so rounding costs a level and the case allows 2. At alpha 0 the colour is
    // lost and both reads give zeros.
    for (const Case& c : { Case { "divided", true, { 128, 200, 0, 0 }, { 128, 200, 0, 0 }, 2 },
                           Case { "not divided", false, { 128, 200, 0, 0 }, { 128, 100, 0, 0 }, 1 },
                           Case { "alpha 0 divided", true, { 0, 200, 100, 50 }, { 0, 0, 0, 0 }, 0 },
                           Case { "alpha 0 not divided", false, { 0, 200, 100, 50 }, { 0, 0, 0, 0 }, 0 } })
    {
        SCOPED_TRACE(c.name);
        SxImageRgbaBytes image(1, 1);
        image.setPixelBytes(c.pixel, 0, 0);
        const RasterPtr out = uploadedAndRead(image, c.divide);
        for (int i = 0; i < 4; ++i)
            EXPECT_LE(std::abs(out->getRow(0)[i] - c.expected[i]), c.tolerance) << "byte " << i;
    }
    releaseSharedGLContext();
}

TEST(SpriteFramebufferTransfer, RectangleUploadCopiesOnlyAPart)
{
    GpuTestSession session;
    ASSERT_TRUE(makeSharedGLContextCurrent());
    RasterPtr image = makeDistinctBytesImage(6, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            image->getRow(y)[x * 4] = 255;

    const int copiesBefore = getFramebufferUploadCopyCount();
    {
        TestFramebuffer whole(6, 4);
        // Rectangles are inclusive, so (0, 0, 5, 3) is all 6 x 4 pixels and (2, 1, 4, 2) below is
        // 3 x 2.
        ASSERT_TRUE(uploadImageRectToFramebuffer(whole.framebuffer, *image, SxRect(0, 0, 5, 3)));
        EXPECT_EQ(getFramebufferUploadCopyCount(), copiesBefore) << "the whole image goes up without a copy";
        SxImageRgbaBytes out(6, 4);
        ASSERT_TRUE(readTextureUnpremultiplied(0, whole.texture, out));
        EXPECT_TRUE(sameBytes(out, *image));
    }
    {
        TestFramebuffer part(3, 2);
        ASSERT_TRUE(uploadImageRectToFramebuffer(part.framebuffer, *image, SxRect(2, 1, 4, 2)));
        EXPECT_EQ(getFramebufferUploadCopyCount(), copiesBefore + 1);
        SxImageRgbaBytes out(3, 2), expected(3, 2);
        expected.copyRectFrom(*image, SxRect(2, 1, 4, 2), SxPoint(0, 0));
        ASSERT_TRUE(readTextureUnpremultiplied(0, part.texture, out));
        EXPECT_TRUE(sameBytes(out, expected));
    }
    releaseSharedGLContext();
}

TEST(SpriteFramebufferTransfer, ImagesWithoutPixelsAreRefused)
{
    GpuTestSession session;
    ASSERT_TRUE(makeSharedGLContextCurrent());
    // One side of 0 is enough to leave no pixels, although the height is 16.
    SxImageRgbaBytes empty(0, 16);
    TestFramebuffer target(4, 4);
    EXPECT_FALSE(uploadImageToFramebuffer(target.framebuffer, empty));
    EXPECT_FALSE(uploadImageRectToFramebuffer(target.framebuffer, empty, SxRect(0, 0, 3, 3)));
    EXPECT_FALSE(readTexture(0, target.texture, empty));
    EXPECT_FALSE(readTextureUnpremultiplied(0, target.texture, empty));
    releaseSharedGLContext();
}
