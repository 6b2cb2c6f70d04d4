/*
 * Quantises height maps into a depth image on the CPU, then draws a shadow from it on the GPU. An
 * initWithDepth call chooses the range, fills the image, builds the program and stores the
 * uniforms, in that order. Each draw uploads the image as a temporary texture, which the bind
 * hooks attach to its own unit. Subclasses change the shader text and the shadow length, and the
 * dual form adds a second map. Freeing the depth image makes further draws fail until
 * initWithDepth runs again.
 */
#include "gpu/filters/GPUImageRenderShadowPaper.h"

#include "core/SxImageRgbaBytes.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ShaderTexts.h"
#include "gpu/filters/FilterTextures.h"
#include "imaging/raster/FloatPlane.h"
#include "imaging/relief/SxShading.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Both constants must name the same unit: this one selects it, the next is the sampler's
    // value.
    constexpr GLenum depthTextureUnit = GL_TEXTURE4;
    constexpr int depthTextureUnitIndex = 4;

    // The single-depth filters look for their range from these start values,
    // so a map lying wholly beyond +-16384 keeps one of them.
    constexpr float ownRangeStart = 16384.0f;

    // The range starts inverted, so an ordinary sample replaces both ends. A map wholly at 20000
    // keeps 16384 as its minimum and gets a range of 3616. Samples that are not numbers fail both
    // comparisons and are skipped.
    SxShadowDepthFrame ownFrame(const FloatPlane& heights)
    {
        SxShadowDepthFrame frame;
        frame.minimum = ownRangeStart;
        frame.maximum = -ownRangeStart;
        // Widened before multiplying, so a large map cannot overflow int.
        const size_t count = (size_t) heights.width * (size_t) heights.height;
        for (size_t i = 0; i < count; ++i)
        {
            const float v = heights.data[i];
            if (v < frame.minimum)
                frame.minimum = v;
            if (v > frame.maximum)
                frame.maximum = v;
        }
        frame.width = heights.width;
        frame.height = heights.height;
        return frame;
    }

    // A sample's depth byte: (v - min) / step in single precision, clamped
    // to 0..255 and truncated. A flat map (step 0) and samples that are not
    // numbers give 0.
    uint8_t depthByte(float v, float minimum, float step)
    {
        // Written as a negation so that a step that is not a number also ends here.
        if (! (step > 0.0f))
            return 0;
        // With minimum 0 and step 2, a height of 101 gives 50.5 and is stored as 50.
        const float d = (v - minimum) / step;
        if (! (d > 0.0f))
            return 0;
        // Capped before the cast, since converting a float beyond the byte range is undefined. A
        // second map can exceed the first map's range.
        return d > 255.0f ? (uint8_t) 255 : (uint8_t) d;
    }

    float rangeOf(const SxShadowDepthFrame& frame)
    {
        // A map holding no numbers leaves ownFrame's ends inverted; the absolute value keeps the
        // range positive.
        return std::fabs(frame.maximum - frame.minimum);
    }
}

SxShadowDepthFrame makeShadowDepthFrame(const FloatPlane& heights)
{
    FloatPlaneRange range;
    heights.getRange(range);
    SxShadowDepthFrame frame;
    frame.minimum = range.minimum;
    frame.maximum = range.maximum;
    frame.width = heights.width;
    frame.height = heights.height;
    return frame;
}

SxShadowDepthFrame withSingleDepthStart(SxShadowDepthFrame frame)
{
    // Gives a tile's frame the same limits as ownFrame: 20000 to 21000 becomes 16384 to 21000, a
    // range of 4616.
    frame.minimum = std::min(frame.minimum, ownRangeStart);
    frame.maximum = std::max(frame.maximum, -ownRangeStart);
    return frame;
}

GPUImageRenderShadowPaper::~GPUImageRenderShadowPaper()
{
    freeDepthImage();
}

void GPUImageRenderShadowPaper::freeDepthImage()
{
    depthImage.reset();
}

void GPUImageRenderShadowPaper::deleteOutputTexture()
{
    GPUImageTextureSamplingFilter::deleteOutputTexture();
    freeDepthImage();
}

float GPUImageRenderShadowPaper::shadowDistance(float range, float strength, const SxShadowDepthFrame&) const
{
    // A range of 200 at strength 0.5 gives a length of 10.
    return range * 0.1f * strength;
}

const juce::String& GPUImageRenderShadowPaper::scrambledFragmentText() const
{
    return shadowPaperFragmentShaderText;
}

bool GPUImageRenderShadowPaper::makeDepthImage(const FloatPlane& heights, const FloatPlane* secondHeights,
                                               const SxShadowDepthFrame& frame)
{
    freeDepthImage();
    depthImage.reset(new SxImageRgbaBytes(heights.width, heights.height));
    if (! depthImage->isValid())
    {
        logGpuFailure("shadow filter: no memory for a depth image of " + juce::String(heights.width) + " x "
                      + juce::String(heights.height));
        freeDepthImage();
        return false;
    }
    // The step comes from the frame, not from the map at hand, so equal heights get equal bytes in
    // every tile and in both maps.
    const float step = rangeOf(frame) / 255.0f;
    for (int y = 0; y < heights.height; ++y)
    {
        const float* first = heights.data + (size_t) y * (size_t) heights.width;
        // The second map is stepped by its own width, because it may be wider than the first; its
        // extra columns and rows are ignored.
        const float* second
            = secondHeights != nullptr ? secondHeights->data + (size_t) y * (size_t) secondHeights->width : nullptr;
        uint8_t* pixel = depthImage->getRow(y);
        for (int x = 0; x < heights.width; ++x, pixel += 4)
        {
            // The bytes run A, R, G, B, so the first depth goes to index 1 and the second to index
            // 2.
            pixel[0] = 0;
            pixel[1] = depthByte(first[x], frame.minimum, step);
            pixel[2] = second != nullptr ? depthByte(second[x], frame.minimum, step) : (uint8_t) 0;
            pixel[3] = 0;
        }
    }
    return true;
}

bool GPUImageRenderShadowPaper::buildProgram(const juce::String& lengthText)
{
    // Only the body is scrambled. The length is written into it as text before compiling, so
    // another length means another program.
    const juce::String body = descrambleShaderText(shaderTextKey, scrambledFragmentText());
    if (! initWithTexts(defaultVertexShaderText, swizzleHelpersText + body.replace("HARD_CODED_LENGTH", lengthText)))
        return false;
    depthTextureUniform = filterProgram->uniformIndex("depthImageTexture");
    return true;
}

void GPUImageRenderShadowPaper::setDisplacement(const SxShading& shading, int lightIndex, float distance)
{
    float offset[2] = { 0.0f, 0.0f };
    // The slope comes from the shading's light; the distance is in height units, not in depth
    // bytes.
    shading.lightShadowOffset(offset, distance, (float) lightIndex);
    setFloat(offset[0], "shadowDisplaceX");
    setFloat(offset[1], "shadowDisplaceY");
}

bool GPUImageRenderShadowPaper::initWithDepth(const FloatPlane& heights, const SxShading& shading, int lightIndex,
                                              float strength, const SxShadowDepthFrame* frame)
{
    if (! heights.isValid() || ! std::isfinite(strength))
    {
        logGpuFailure("shadow filter refused: " + juce::String(heights.width) + " x " + juce::String(heights.height)
                      + " height map, strength " + juce::String(strength));
        return false;
    }
    // Without a frame, a tile would be normalised to its own range and its shadows would not match
    // its neighbours'.
    const SxShadowDepthFrame whole = frame != nullptr ? *frame : ownFrame(heights);
    // The image is made first, so running out of memory costs no shader build. The uniforms below
    // need the finished program.
    if (! makeDepthImage(heights, nullptr, whole) || ! buildProgram("0"))
        return false;

    // The bytes are already normalised and sample as 0 to 1, hence these fixed limits.
    setFloat(0.0f, "minDepth");
    setFloat(1.0f, "maxDepth");
    setFloat(0.01f, "depthScaler");
    setInteger(depthTextureUnitIndex, "depthImageTexture");
    setDisplacement(shading, lightIndex, shadowDistance(rangeOf(whole), strength, whole));
    return true;
}

bool GPUImageRenderShadowPaper::renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                                GLuint sourceTexture)
{
    if (depthImage == nullptr)
    {
        logGpuFailure("shadow filter drawn before initWithDepth");
        return false;
    }
    // Uploaded for every draw; the CPU image is kept, so the filter can be drawn again.
    depthTexture = uploadRasterTexture(depthTextureUnit, *depthImage);
    if (depthTexture == 0)
        return false;
    // Blending neighbouring depths would invent heights at edges. These calls rely on the upload
    // leaving the texture bound on the active unit.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    const bool drawn = GPUImageTextureSamplingFilter::renderToTexture(vertices, textureCoordinates, sourceTexture);
    // Runs whether or not the draw succeeded, so a failed draw leaves no texture behind.
    deleteFilterTexture(depthTexture);
    return drawn;
}

void GPUImageRenderShadowPaper::bindAdditionalInputs()
{
    glActiveTexture(depthTextureUnit);
    glBindTexture(GL_TEXTURE_2D, depthTexture);
    // Moves the active unit off the depth texture, so later binds do not replace it.
    glActiveTexture(GL_TEXTURE2);
}

void GPUImageRenderShadowPaper::unbindAdditionalInputs()
{
    glActiveTexture(depthTextureUnit);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE2);
}

// Drop shadow -----------------------------------------------------------------

float GPUImageDropShadow::shadowDistance(float range, float strength, const SxShadowDepthFrame& frame) const
{
    // The factor is 1 / 1024: a map of 2048 x 1000 doubles the length. The frame's size is used,
    // so a tile scales like the whole map.
    const float documentScale = (float) std::max(frame.width, frame.height) * 0.0009765625f;
    return range * 0.1f * strength * documentScale;
}

const juce::String& GPUImageDropShadow::scrambledFragmentText() const
{
    return dropShadowFragmentShaderText;
}

// Dual depth ------------------------------------------------------------------

float GPUImageRenderShadowPaperDualDepth::depthScaleFor(float range) noexcept
{
    // Avoids dividing zero by zero for a flat map.
    if (! (range > 0.0f))
        return 1.0f / 255.0f;
    // Not to be folded into 1 / 255: rounding in the two divisions can leave the result slightly
    // larger, and lengthTextFor then truncates to 254.
    const float step = range / 255.0f;
    return step / range;
}

juce::String GPUImageRenderShadowPaperDualDepth::lengthTextFor(float range)
{
    if (! (range > 0.0f))
        return "255";
    return juce::String((int) (1.0f / depthScaleFor(range)));
}

const juce::String& GPUImageRenderShadowPaperDualDepth::scrambledFragmentText() const
{
    return shadowPaperDualDepthFragmentShaderText;
}

bool GPUImageRenderShadowPaperDualDepth::initWithDepth(const FloatPlane& heights, const FloatPlane& secondHeights,
                                                       const SxShading& shading, int lightIndex, float strength,
                                                       float scale, const SxShadowDepthFrame* frame)
{
    // makeDepthImage walks the first map's size in both maps, so a smaller second map would be
    // read past its end.
    const bool secondCovers = secondHeights.isValid() && secondHeights.width >= heights.width
                              && secondHeights.height >= heights.height;
    if (! heights.isValid() || ! secondCovers || ! std::isfinite(strength) || ! std::isfinite(scale))
    {
        logGpuFailure("dual-depth shadow filter refused: " + juce::String(heights.width) + " x "
                      + juce::String(heights.height) + " and " + juce::String(secondHeights.width) + " x "
                      + juce::String(secondHeights.height) + " height maps, strength " + juce::String(strength)
                      + ", scale " + juce::String(scale));
        return false;
    }
    // Takes the range from getRange, without the 16384 start values of the single form.
    const SxShadowDepthFrame whole = frame != nullptr ? *frame : makeShadowDepthFrame(heights);
    const float range = rangeOf(whole);
    // The loop bound below is derived from the same range, which keeps the two in step.
    const float s = depthScaleFor(range);
    if (! makeDepthImage(heights, &secondHeights, whole) || ! buildProgram(lengthTextFor(range)))
        return false;

    setFloat(0.0f, "minDepth");
    setFloat(1.0f, "maxDepth");
    setFloat(s, "depthScaler");
    // Four depth levels, about 0.0157 on the 0 to 1 scale.
    setFloat(4.0f * s, "depthClosenessCheck");
    setFloat(3.0f, "closenessAccuracy");
    setInteger(depthTextureUnitIndex, "depthImageTexture");
    // Bypasses shadowDistance, so overriding that has no effect here. Range 100, strength 1 and
    // scale 2 give about 4.31.
    setDisplacement(shading, lightIndex, range * 0.021568628f * strength * scale);
    return true;
}
