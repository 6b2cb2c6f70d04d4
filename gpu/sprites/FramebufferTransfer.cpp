/*
 * Moves pixels through small shader passes, so that byte order and alpha are converted on the GPU.
 * An upload makes a temporary texture from the image and draws it into the caller's framebuffer; a
 * read draws the caller's texture into a temporary framebuffer and fetches the pixels from there.
 * Both directions take their program from the cache and share drawStrip. The passes change GL
 * state without restoring it: program, viewport, blending, texture unit 1 and the framebuffer
 * binding.
 */
#include "gpu/sprites/FramebufferTransfer.h"

#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ProgramCache.h"
#include "gpu/ShaderTexts.h"
#include "gpu/filters/SpriteShaderTexts.h"
#include "gpu/ops/TiledFilterChain.h"

#include "core/SxImageRgbaBytes.h"

#include <atomic>
#include <cmath>
#include <memory>

namespace sxFramebufferTransfer
{
    // The text is held by reference, so the constants below can be set up before the shader
    // strings are constructed; the strings are read when a pass runs.
    struct PassText
    {
        const char* key;
        const juce::String& fragmentText;
    };

    const PassText uploadPass { "spriteUploadPass", premultiplyCopyFragmentShaderText };
    const PassText uploadRectPass { "spriteUploadRectPass", premultiplyCopyFragmentShaderText };
    const PassText readDividedPass { "spriteReadDividedPass", unpremultiplyCopyFragmentShaderText };
    const PassText readPass { "spriteReadPass", swizzleCopyFragmentShaderText };

    std::atomic<int> uploadCopies { 0 };

    constexpr GLuint positionAttribute = 0;
    constexpr GLuint coordinateAttribute = 1;
    constexpr GLenum passTextureUnit = GL_TEXTURE1;
    constexpr GLint passTextureUnitNumber = 1;

    // The pass's linked program from the program cache, kept for the process.
    HeldProgram obtainPassProgram(const PassText& pass)
    {
        ProgramCache& cache = ProgramCache::getInstance();
        if (GLProgram* cached = cache.find(pass.key, defaultVertexShaderText, pass.fragmentText, true))
            return HeldProgram(cached);
        auto program = std::make_unique<GLProgram>(defaultVertexShaderText, pass.fragmentText);
        // drawStrip uses indices 0 and 1 without asking the program, so position has to be added
        // first and the coordinate second, both before linking.
        program->addAttribute("position");
        program->addAttribute("inputTextureCoordinate");
        if (! program->link() || ! cache.insert(pass.key, program.get(), defaultVertexShaderText, pass.fragmentText))
        {
            logGpuFailure(juce::String("sprite transfer pass ") + pass.key + " has no program");
            return nullptr;
        }
        return HeldProgram(program.release());
    }

    GLuint makePassTexture(const SxImageRgbaBytes& image)
    {
        GLuint texture = 0;
        glActiveTexture(passTextureUnit);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // Only level 0 is supplied, and core ES 2 samples sizes that are not powers of two only
        // with edge clamping and no mipmap filter. Other settings would leave the texture
        // incomplete and the pass black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image.getPixels());
        return texture;
    }

    // The full-target strip; texture coordinate (0, 0) meets framebuffer row 0.
    void drawStrip(GLProgram& program)
    {
        static const GLfloat positions[8] = { -1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f };
        static const GLfloat coordinates[8] = { 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f };
        glUniform1i(program.uniformIndex("inputImageTexture"), passTextureUnitNumber);
        // The arrays lie in client memory; with a buffer still bound, their addresses would be
        // taken as offsets into it.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glEnableVertexAttribArray(positionAttribute);
        glEnableVertexAttribArray(coordinateAttribute);
        glVertexAttribPointer(positionAttribute, 2, GL_FLOAT, GL_FALSE, 0, positions);
        glVertexAttribPointer(coordinateAttribute, 2, GL_FLOAT, GL_FALSE, 0, coordinates);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

    bool uploadThrough(const PassText& pass, GLuint framebuffer, const SxImageRgbaBytes& image)
    {
        if (! image.isValid())
            return false;
        const HeldProgram program = obtainPassProgram(pass);
        if (program == nullptr)
            return false;
        // Has to come before drawStrip, whose glUniform1i acts on the program in use.
        program->use();
        const GLuint texture = makePassTexture(image);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, image.width, image.height);
        // With blending on, the premultiplied colours would mix with the target instead of
        // replacing it. glClear is not limited by the viewport, so a target larger than the image
        // ends up transparent outside it.
        glDisable(GL_BLEND);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        drawStrip(*program);
        glDeleteTextures(1, &texture);
        return true;
    }

    bool readThrough(const PassText& pass, GLuint texture, SxImageRgbaBytes& image)
    {
        if (! image.isValid())
            return false;
        const HeldProgram program = obtainPassProgram(pass);
        if (program == nullptr)
            return false;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        GLuint target = 0, targetTexture = 0;
        // Making the target creates another texture, so the source is bound to the pass's unit
        // only afterwards.
        if (! createBoundTextureFramebuffer(image.width, image.height, target, targetTexture))
            return false;
        program->use();
        glViewport(0, 0, image.width, image.height);
        glDisable(GL_BLEND);
        glActiveTexture(passTextureUnit);
        glBindTexture(GL_TEXTURE_2D, texture);
        drawStrip(*program);
        // A row is width * 4 bytes, so alignment 4 adds no padding: 3 pixels take 12 bytes.
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.getPixels());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteTextures(1, &targetTexture);
        glDeleteFramebuffers(1, &target);
        return true;
    }
}

bool createBoundTextureFramebuffer(int width, int height, GLuint& framebuffer, GLuint& texture)
{
    // The maker takes a hold of the shared context of its own and keeps it;
    // the caller already holds one, so that hold is given back here.
    auto* shared = GPUImageOpenGLESContext::sharedInstance();
    const int holdsBefore = shared->useCount;
    const bool made = createTextureFramebuffer(width, height, framebuffer, texture);
    // With 1 hold before and 2 after, one is released and the count is 1 again. With 0 before, the
    // maker's hold is kept, since releasing it would drop the last one.
    if (shared->useCount > holdsBefore && holdsBefore > 0)
        releaseSharedGLContext();
    if (made)
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    return made;
}

bool uploadImageToFramebuffer(GLuint framebuffer, const SxImageRgbaBytes& image)
{
    using namespace sxFramebufferTransfer;
    return uploadThrough(uploadPass, framebuffer, image);
}

bool uploadImageRectToFramebuffer(GLuint framebuffer, const SxImageRgbaBytes& image, const SxRect& rect)
{
    using namespace sxFramebufferTransfer;
    if (! image.isValid() || ! rect.isFinite())
        return false;
    SxRect clipped = rect;
    clipped.intersect(SxRect::forImage(image.width, image.height));
    // The edges are inclusive, hence the + 1: left -5 and right 3 clip to 0 and 3, a width of 4.
    // Edges that are not finite were refused above, because converting them to int is undefined.
    const int width = (int) (clipped.right - clipped.left + 1.0f), height = (int) (clipped.bottom - clipped.top + 1.0f);
    if (width == image.width && height == image.height)
        return uploadThrough(uploadRectPass, framebuffer, image);
    if (width < 1 || height < 1)
        return false;

    const SxOwned<SxImageRgbaBytes> part(new SxImageRgbaBytes(width, height));
    // The part is placed at (0, 0), so it lands at the framebuffer's origin and not at the
    // rectangle's place in the image.
    part->copyRectFrom(image, clipped, SxPoint(0.0f, 0.0f));
    ++uploadCopies;
    return uploadThrough(uploadRectPass, framebuffer, *part);
}

bool readTextureUnpremultiplied(GLuint, GLuint texture, SxImageRgbaBytes& image)
{
    using namespace sxFramebufferTransfer;
    return readThrough(readDividedPass, texture, image);
}

bool readTexture(GLuint, GLuint texture, SxImageRgbaBytes& image)
{
    using namespace sxFramebufferTransfer;
    return readThrough(readPass, texture, image);
}

int getFramebufferUploadCopyCount() noexcept
{
    return sxFramebufferTransfer::uploadCopies.load();
}
