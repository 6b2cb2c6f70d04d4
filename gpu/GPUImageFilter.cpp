/*
 * Draws an input texture through a shader program into a framebuffer whose colour texture feeds
 * the next nodes. frameReady drives a frame: renderToTexture binds the framebuffer, sends the
 * stored uniforms and draws the quad, then notifyTargetsOfFrame runs the targets in turn. The bind
 * methods make a missing framebuffer at the current size, so one that failed is tried again at the
 * next draw. Programs are either shared through ProgramCache or owned by the filter, and a flag
 * kept beside the pointer decides how they are given up. An init call must come first, since
 * drawing needs a linked program and an output texture.
 */
#include "gpu/GPUImageFilter.h"

#include "core/SxImageRgbaBytes.h"
#include "core/SxUtilities.h"
#include "gpu/GLErrorCheck.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ProgramCache.h"
#include "gpu/ShaderTexts.h"

#include <algorithm>

namespace
{
    // Corners in triangle strip order: bottom left, bottom right, top left, top right. The rows of
    // rotationCoordinates list their pairs in this same order.
    const GLfloat quadVertices[] = { -1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f };

    // One u, v pair per corner. The row number is the numeric value of GpuInputRotation, so the
    // two orders must stay in step. In the quarter turn row the corner x = 0, y = 0 gets u = 0, v
    // = 1, and the corner x = 1, y = 0 gets u = 0, v = 0.
    const GLfloat rotationCoordinates[6][8] = {
        { 0, 0, 1, 0, 0, 1, 1, 1 }, // none
        { 1, 0, 0, 0, 1, 1, 0, 1 }, // mirror left-right
        { 0, 1, 1, 1, 0, 0, 1, 0 }, // mirror top-bottom
        { 0, 1, 0, 0, 1, 1, 1, 0 }, // quarter turn: u = y, v = 1 - x
        { 1, 0, 1, 1, 0, 0, 0, 1 }, // quarter turn the other way: u = 1 - y, v = x
        { 1, 1, 0, 1, 1, 0, 0, 0 }, // half turn
    };
}

bool framesHaveSameSize(const SxPoint& a, const SxPoint& b) noexcept
{
    // Truncates as the GL calls here do, so 640.2 and 640.9 count as equal and cause no new
    // framebuffer.
    return (int) a.x == (int) b.x && (int) a.y == (int) b.y;
}

GPUImageFilter::~GPUImageFilter()
{
    // After cleanup the pointer is already null and this does nothing.
    giveBackProgram(filterProgram, programFromCache);
}

const GLfloat* GPUImageFilter::squareVertices()
{
    return quadVertices;
}

const GLfloat* GPUImageFilter::textureCoordinatesForRotation(GpuInputRotation rotation)
{
    // A value outside the table, such as 6, gives null, which drawQuad accepts.
    const int row = (int) rotation;
    return row >= 0 && row <= 5 ? rotationCoordinates[row] : nullptr;
}

juce::String GPUImageFilter::getCacheKey()
{
    // The class name is stored in name, so the key stays the same from the first call on unless
    // name is set again.
    if (name.isEmpty())
        name = getRuntimeClassName(*this);
    return name;
}

// Graph input ------------------------------------------------------------------

bool GPUImageFilter::frameReady()
{
    // No glFinish here: draws on the one context run in order, and a read-back
    // waits for the draws before it, so waiting after every draw only kept the
    // driver from preparing the next draw while this one rasterises.
    if (! renderToTexture(squareVertices(), textureCoordinatesForRotation(inputRotation), inputTexture))
        return false;
    // Also reached when readingPixels made renderToTexture skip the draw; the targets then run on
    // the picture already in the output texture.
    return notifyTargetsOfFrame();
}

void GPUImageFilter::setInputTexture(GLuint texture, int /*inputIndex*/)
{
    inputTexture = texture;
}

void GPUImageFilter::setInputSize(const SxPoint& size, int /*inputIndex*/)
{
    // An equal size keeps the framebuffer, so repeated tiles of one size cost no reallocation. A
    // size that arrives while read-back bytes are held is dropped, not stored for later.
    if (readingPixels || framesHaveSameSize(size, inputTextureSize))
        return;

    inputTextureSize = size;
    // The result is not needed: if this fails, filterFramebuffer stays zero and the next
    // bindFramebuffer tries again.
    remakeFramebuffer();
}

void GPUImageFilter::setInputRotation(GpuInputRotation rotation, int /*inputIndex*/)
{
    inputRotation = rotation;
}

void GPUImageFilter::finishProcessing()
{
    // Unlike notifyTargetsOfFrame, this does not skip ignoredTarget.
    for (auto* target : targets)
        target->finishProcessing();
}

void GPUImageFilter::cleanup()
{
    removeAllTargets();
    deleteOutputTexture();
    deleteFramebuffer();
    releaseProgram();
    freeReadPixels();
}

void GPUImageFilter::fixProcessingSize(const SxPoint& size)
{
    // Only a size with both sides zero is ignored. Otherwise the size is just stored, and
    // bindFramebuffer uses it when it next has to make a framebuffer.
    if ((int) size.x == 0 && (int) size.y == 0)
        return;
    inputTextureSize = size;
}

// Programs -----------------------------------------------------------------------

bool GPUImageFilter::initWithFragmentText(const juce::String& fragmentText)
{
    return initWithTexts(defaultVertexShaderText, fragmentText);
}

bool GPUImageFilter::initWithTexts(const juce::String& vertexText, const juce::String& fragmentText)
{
    // The texture must exist before any framebuffer, because attachTextureToNewFramebuffer refuses
    // texture 0.
    if (outputTexture == 0 && ! initializeOutputTexture())
        return false;

    // Every init resets the clear colour to transparent black and the rotation to none, so callers
    // set theirs afterwards. The stored uniforms are kept.
    backgroundColorRed = backgroundColorGreen = backgroundColorBlue = backgroundColorAlpha = 0.0f;
    readingPixels = false;
    inputRotation = GpuInputRotation::none;

    if (! makeSharedGLContextCurrent())
        return false;

    // A repeated init gives the earlier program back first; otherwise its pointer would be
    // overwritten and lost.
    releaseProgram();
    filterProgram = cachedProgramFor(vertexText, fragmentText);
    if (filterProgram == nullptr)
        return false;

    // A program that is already linked skips this block and goes straight to the location lookups.
    if (! filterProgram->initialized)
    {
        // Attributes are added before the link, since GL applies attribute bindings only when a
        // program is linked.
        bindAttributes();
        if (! linkProgram())
        {
            logGpuFailure("filter " + getCacheKey() + " has no program");
            giveBackProgram(filterProgram, programFromCache);
            return false;
        }
        // The result of insert becomes the ownership flag: true means the program is later
        // released to the cache, false means this filter deletes it.
        if (useProgramCache)
            programFromCache = ProgramCache::getInstance().insert(getCacheKey(), filterProgram, vertexText, fragmentText);
    }

    // Looked up only now because locations exist only in a linked program. drawQuad skips an
    // attribute whose location is negative.
    positionAttribute = filterProgram->attributeIndex("position");
    textureCoordinateAttribute = filterProgram->attributeIndex("inputTextureCoordinate");
    inputImageTextureUniform = filterProgram->uniformIndex("inputImageTexture");
    filterProgram->use();
    return true;
}

GLProgram* GPUImageFilter::cachedProgramFor(const juce::String& vertexText, const juce::String& fragmentText)
{
    return cachedOrNewProgram(getCacheKey(), vertexText, fragmentText, programFromCache);
}

GLProgram* GPUImageFilter::cachedOrNewProgram(const juce::String& cacheKey, const juce::String& vertexText,
                                              const juce::String& fragmentText, bool& fromCache)
{
    // Cleared first, so a new program is reported as owned by the caller. The caller must keep
    // this flag together with the pointer for giveBackProgram.
    fromCache = false;

    if (useProgramCache)
        if (GLProgram* cached = ProgramCache::getInstance().find(cacheKey, vertexText, fragmentText,
                                                                 checkCachedSource))
        {
            fromCache = true;
            return cached;
        }

    return new GLProgram(vertexText, fragmentText);
}

GLProgram* GPUImageFilter::obtainLinkedProgram(const juce::String& cacheKey, const juce::String& vertexText,
                                               const juce::String& fragmentText, bool& fromCache,
                                               const juce::StringArray& attributeNames)
{
    GLProgram* program = cachedOrNewProgram(cacheKey, vertexText, fragmentText, fromCache);
    // A cached program is returned as it is, with no attributes added and no link, so only linked
    // programs may be put in the cache.
    if (fromCache)
        return program;

    for (const auto& attribute : attributeNames)
        program->addAttribute(attribute);

    if (! program->link())
    {
        logGpuFailure("filter " + cacheKey + " has no program");
        // Deleted directly, since a program that failed to link was never inserted in the cache.
        // The caller gets null with fromCache false.
        delete program;
        return nullptr;
    }

    if (useProgramCache)
        fromCache = ProgramCache::getInstance().insert(cacheKey, program, vertexText, fragmentText);
    return program;
}

void GPUImageFilter::giveBackProgram(GLProgram*& program, bool fromCache)
{
    if (program == nullptr)
        return;
    if (fromCache)
        ProgramCache::getInstance().release(program);
    else
        delete program;
    // Nulling the caller's pointer makes a second call harmless, as when the destructor follows
    // cleanup.
    program = nullptr;
}

bool GPUImageFilter::linkProgram()
{
    if (filterProgram == nullptr)
        return false;
    // A program that is already linked counts as success and is not linked again.
    return filterProgram->initialized || filterProgram->link();
}

void GPUImageFilter::releaseProgram()
{
    giveBackProgram(filterProgram, programFromCache);
    programFromCache = false;
}

void GPUImageFilter::bindAttributes()
{
    // These names must match the ones initWithTexts looks up after the link.
    filterProgram->addAttribute("position");
    filterProgram->addAttribute("inputTextureCoordinate");
}

SxPoint GPUImageFilter::pointAfterRotation(const SxPoint& point, GpuInputRotation rotation)
{
    SxPoint result = point;
    switch (rotation)
    {
        case GpuInputRotation::mirrorLeftRight: result.x = 1.0f - point.y; result.y = point.x; break;
        case GpuInputRotation::mirrorTopBottom: result.x = point.y; result.y = 1.0f - point.x; break;
        case GpuInputRotation::quarterTurn: result.y = 1.0f - point.y; break;
        case GpuInputRotation::quarterTurnOtherWay: result.x = 1.0f - point.x; break;
        case GpuInputRotation::halfTurn: result.x = point.y; result.y = point.x; break;
        default: break;
    }
    return result;
}

// Framebuffers -------------------------------------------------------------------

bool GPUImageFilter::attachTextureToNewFramebuffer(GLuint texture, const SxPoint& size, GLuint& framebuffer)
{
    const int width = (int) size.x, height = (int) size.y;
    // Refused before anything is generated, so framebuffer keeps the value it had.
    if (texture == 0 || width <= 0 || height <= 0)
        return false;

    clearGLErrors();
    // Works on unit 1, which leaves the binding of unit 2, where drawQuad puts its source by
    // default, untouched.
    glActiveTexture(GL_TEXTURE1);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The null pointer reserves storage without filling it, so the content is undefined until the
    // first clear or draw. Whatever the texture held before is lost.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);

    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Only the texture is unbound; on success the new framebuffer stays bound.
    glBindTexture(GL_TEXTURE_2D, 0);

    const bool errorsFree = checkGLErrors("framebuffer of " + juce::String(width) + " x " + juce::String(height));
    if (status != GL_FRAMEBUFFER_COMPLETE || ! errorsFree)
    {
        if (status != GL_FRAMEBUFFER_COMPLETE)
            logGpuFailure("framebuffer incomplete (0x" + juce::String::toHexString((int) status) + ")");
        deleteFramebufferObject(framebuffer);
        return false;
    }
    return true;
}

void GPUImageFilter::deleteFramebufferObject(GLuint& framebuffer)
{
    if (framebuffer == 0)
        return;
    // Framebuffer 0 is bound first, so the one being deleted is not the current target.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    framebuffer = 0;
}

// The caller must have made the shared context current. Textures made before a failure stay in
// their variables, so another call creates only the missing ones.
bool GPUImageFilter::createOutputTexturePair(GLenum textureUnit, GLuint& secondTexture, const juce::String& what)
{
    clearGLErrors();
    glActiveTexture(textureUnit);
    if (outputTexture == 0)
        outputTexture = createOutputTextureObject();
    if (secondTexture == 0)
        secondTexture = createOutputTextureObject();
    return outputTexture != 0 && secondTexture != 0 && checkGLErrors(what);
}

bool GPUImageFilter::createFramebufferPair(const SxPoint& size, GLuint secondTexture, GLuint& secondFramebuffer)
{
    if (! makeSharedGLContextCurrent())
        return false;

    if (! attachTextureToNewFramebuffer(outputTexture, size, filterFramebuffer))
        return false;
    if (! attachTextureToNewFramebuffer(secondTexture, size, secondFramebuffer))
    {
        // The first framebuffer is undone as well, so the pair is never left half made and the
        // next bind starts over with both.
        deleteFramebufferObject(filterFramebuffer);
        return false;
    }
    return true;
}

void GPUImageFilter::deleteSharedFramebuffer(GLuint& framebuffer)
{
    if (framebuffer == 0)
        return;
    if (makeSharedGLContextCurrent())
        deleteFramebufferObject(framebuffer);
    // A name left here would make bindFramebuffer take the framebuffer as existing and skip making
    // a new one.
    framebuffer = 0;
}

bool GPUImageFilter::bindSecondOfFramebufferPair(GLuint& secondFramebuffer)
{
    const SxPoint size = framebufferSize();
    if ((int) size.x <= 0 || (int) size.y <= 0)
        return false;

    // createFramebuffer and deleteFramebuffer are virtual. The base versions handle
    // filterFramebuffer alone, so a filter that calls this must override them to cover the second
    // framebuffer too.
    if (filterFramebuffer == 0 || secondFramebuffer == 0)
    {
        deleteFramebuffer();
        if (! createFramebuffer(size))
            return false;
        prepareForInputSize(size);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, secondFramebuffer);
    glViewport(0, 0, (int) size.x, (int) size.y);
    return true;
}

bool GPUImageFilter::remakeFramebuffer()
{
    deleteFramebuffer();
    // Binding finds no framebuffer, so it makes one at the current size and calls
    // prepareForInputSize.
    return bindFramebuffer();
}

bool GPUImageFilter::createFramebuffer(const SxPoint& size)
{
    if (! makeSharedGLContextCurrent())
        return false;
    return attachTextureToNewFramebuffer(outputTexture, size, filterFramebuffer);
}

void GPUImageFilter::deleteFramebuffer()
{
    deleteSharedFramebuffer(filterFramebuffer);
}

bool GPUImageFilter::bindFramebuffer()
{
    const SxPoint size = framebufferSize();
    if ((int) size.x <= 0 || (int) size.y <= 0)
        return false;

    if (filterFramebuffer == 0)
    {
        if (! createFramebuffer(size))
            return false;
        // Called only when a framebuffer has just been made, so overrides can update values that
        // depend on the size here instead of at every draw.
        prepareForInputSize(size);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, filterFramebuffer);
    // Set at every bind, because filters with other frame sizes draw in the same context.
    glViewport(0, 0, (int) size.x, (int) size.y);
    return true;
}

bool GPUImageFilter::bindOutputFramebuffer()
{
    // The read-back methods bind through this, so a filter whose final picture lies in another
    // framebuffer can override it. That framebuffer must have the size framebufferSize returns.
    return bindFramebuffer();
}

void GPUImageFilter::useExternalFramebuffer(GLuint framebuffer, GLuint texture, const SxPoint& size)
{
    // The filter's own objects are deleted unless the same names are handed in again, in which
    // case they are kept.
    if (framebuffer != filterFramebuffer)
        deleteFramebuffer();
    if (texture != outputTexture)
        deleteOutputTexture();

    filterFramebuffer = framebuffer;
    outputTexture = texture;
    // Stored in whole pixels: 100.7 becomes 100. No storage is allocated here, so the texture must
    // already have this size.
    inputTextureSize = SxPoint((float) (int) size.x, (float) (int) size.y);
}

// Drawing ------------------------------------------------------------------------

bool GPUImageFilter::drawQuad(GLuint sourceTexture, const GLfloat* vertices, const GLfloat* textureCoordinates,
                              GLint positionLocation, GLint coordinateLocation, GLenum textureUnit)
{
    glActiveTexture(textureUnit);
    glBindTexture(GL_TEXTURE_2D, sourceTexture);

    if (positionLocation >= 0)
    {
        glEnableVertexAttribArray((GLuint) positionLocation);
        // Stride 0 means tightly packed pairs of floats. The pointer is read only when
        // glDrawArrays runs, so the array must live until then.
        glVertexAttribPointer((GLuint) positionLocation, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    }
    if (coordinateLocation >= 0)
    {
        if (textureCoordinates != nullptr)
        {
            glEnableVertexAttribArray((GLuint) coordinateLocation);
            glVertexAttribPointer((GLuint) coordinateLocation, 2, GL_FLOAT, GL_FALSE, 0, textureCoordinates);
        }
        else
        {
            // With the array off, all four corners get the attribute's one constant value, so the
            // whole quad samples a single point.
            glDisableVertexAttribArray((GLuint) coordinateLocation);
        }
    }

    // Four corners form two triangles, 0-1-2 and 1-2-3, which together cover the viewport.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    // The arrays point at memory of this call only.
    if (positionLocation >= 0)
        glDisableVertexAttribArray((GLuint) positionLocation);
    if (coordinateLocation >= 0)
        glDisableVertexAttribArray((GLuint) coordinateLocation);
    return true;
}

bool GPUImageFilter::filterProgramReadyToDraw()
{
    if (! makeSharedGLContextCurrent())
        return false;

    if (filterProgram == nullptr || ! filterProgram->initialized)
    {
        logGpuFailure("filter " + getCacheKey() + " draws without a linked program");
        return false;
    }
    return true;
}

bool GPUImageFilter::renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture)
{
    // Reports success without drawing, so the framebuffer keeps the picture that was read back
    // until freeReadPixels is called.
    if (readingPixels)
        return true;

    if (! filterProgramReadyToDraw())
        return false;

    // Clears errors left by earlier calls, so the check at the end reports only those of this
    // draw.
    clearGLErrors();
    if (! bindFramebuffer())
    {
        logGpuFailure("filter " + getCacheKey() + " has no framebuffer to draw into");
        return false;
    }

    // Must come before the sampler is set below, because glUniform1i writes to the program in use.
    filterProgram->use();
    if (! applyUniforms())
        return false;

    glClearColor(backgroundColorRed, backgroundColorGreen, backgroundColorBlue, backgroundColorAlpha);
    glClear(GL_COLOR_BUFFER_BIT);

    glActiveTexture(GL_TEXTURE2);
    // The 2 stands for GL_TEXTURE2, the default unit of drawQuad; change both together.
    glUniform1i(inputImageTextureUniform, 2);
    bindAdditionalInputs();
    drawQuad(sourceTexture, vertices, textureCoordinates, positionAttribute, textureCoordinateAttribute);
    unbindAdditionalInputs();
    return checkGLErrors("draw of " + getCacheKey());
}

bool GPUImageFilter::notifyTargetsOfFrame()
{
    // Index i pairs a target with its entry in targetInputIndices, so both lists must keep the
    // same order. The size goes before frameReady, so the target can remake its framebuffer before
    // it draws. The first target that fails stops the rest.
    const SxPoint size = outputSize();
    for (int i = 0; i < targets.size(); ++i)
    {
        GPUImageInput* target = targets.getUnchecked(i);
        if (target == ignoredTarget)
            continue;
        target->setInputSize(size, targetInputIndices[i]);
        if (! target->frameReady())
            return false;
    }
    return true;
}

void GPUImageFilter::setBackgroundColor(float red, float green, float blue, float alpha)
{
    // Used by the clear of the next draw and kept until another init resets it.
    backgroundColorRed = red;
    backgroundColorGreen = green;
    backgroundColorBlue = blue;
    backgroundColorAlpha = alpha;
}

void GPUImageFilter::setInteger(int value, const juce::String& uniformName)
{
    // Only stored here, so no context is needed and values may be set before the program exists.
    // The lists are separate per type: a name given to both setInteger and setFloat is sent twice.
    storeUniformValue(integerUniforms, value, uniformName);
}

void GPUImageFilter::setFloat(float value, const juce::String& uniformName)
{
    storeUniformValue(floatUniforms, value, uniformName);
}

void GPUImageFilter::setSize(const SxPoint& size, const juce::String& uniformName)
{
    storeUniformValue(sizeUniforms, size, uniformName);
}

bool GPUImageFilter::applyUniforms()
{
    return sendUniformValues(filterProgram, integerUniforms, floatUniforms, sizeUniforms);
}

bool GPUImageFilter::sendUniformValues(GLProgram* program, const std::vector<IntegerUniform>& integers,
                                       const std::vector<FloatUniform>& floats, const std::vector<SizeUniform>& sizes)
{
    if (! makeSharedGLContextCurrent() || program == nullptr)
        return false;

    // Locations are looked up by name at every send, so the lists stay usable after an init with a
    // different program.
    program->use();
    for (const auto& uniform : integers)
        glUniform1i(program->uniformIndex(uniform.name), uniform.value);
    for (const auto& uniform : floats)
        glUniform1f(program->uniformIndex(uniform.name), uniform.value);
    for (const auto& uniform : sizes)
    {
        const GLfloat pair[2] = { uniform.value.x, uniform.value.y };
        glUniform2fv(program->uniformIndex(uniform.name), 1, pair);
    }
    return true;
}

// Read-back ----------------------------------------------------------------------

uint8_t* GPUImageFilter::readFramebufferIntoBuffer(int& rowStride)
{
    const SxPoint size = framebufferSize();
    const int width = (int) size.x, height = (int) size.y;
    // Four bytes per RGBA pixel, widened to size_t before multiplying: 640 x 480 gives 1,228,800
    // bytes and a row stride of 2,560.
    const size_t byteCount = (size_t) width * (size_t) height * 4;

    readBuffer.free();
    readBuffer.allocate(byteCount, false);
    if (readBuffer == nullptr)
    {
        logGpuFailure("no memory for a read-back of " + juce::String((juce::int64) byteCount) + " bytes");
        return nullptr;
    }

    // RGBA rows are multiples of 4 bytes, so this alignment adds no padding and the stride is
    // exactly width * 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Reads the framebuffer the caller has bound. The first row in the buffer is the bottom row of
    // the framebuffer.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, readBuffer.get());
    if (! checkGLErrors("read-back of " + getCacheKey()))
    {
        readBuffer.free();
        return nullptr;
    }

    rowStride = width * 4;
    return readBuffer.get();
}

uint8_t* GPUImageFilter::readPixels(int& rowStride)
{
    if (! makeSharedGLContextCurrent())
        return nullptr;

    clearGLErrors();
    if (! bindOutputFramebuffer())
    {
        logGpuFailure("filter " + getCacheKey() + " has no frame to read back");
        return nullptr;
    }

    uint8_t* bytes = readFramebufferIntoBuffer(rowStride);
    // Set only on success. From here on setInputSize and renderToTexture do nothing until
    // freeReadPixels. The bytes belong to the filter, and another readPixels replaces them.
    readingPixels = bytes != nullptr;
    return bytes;
}

void GPUImageFilter::freeReadPixels()
{
    readBuffer.free();
    readingPixels = false;
}

bool GPUImageFilter::readPixelsInto(SxImageRgbaBytes& raster)
{
    if (! makeSharedGLContextCurrent())
        return false;

    clearGLErrors();
    if (! bindOutputFramebuffer())
        return false;

    const SxPoint size = framebufferSize();
    // glReadPixels below writes as many pixels as the raster claims to have, so an exact match
    // means the whole frame and nothing beyond it is read.
    if (! raster.isValid() || raster.width != (int) size.x || raster.height != (int) size.y)
    {
        logGpuFailure("read-back raster of " + juce::String(raster.width) + " x " + juce::String(raster.height)
                      + " does not match the frame of " + juce::String((int) size.x) + " x "
                      + juce::String((int) size.y));
        return false;
    }

    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, raster.width, raster.height, GL_RGBA, GL_UNSIGNED_BYTE, raster.getPixels());
    // The bytes are in the caller's raster, so later draws need not be held back.
    readingPixels = false;
    return checkGLErrors("read-back of " + getCacheKey());
}
