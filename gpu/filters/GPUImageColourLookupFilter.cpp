/*
 * Recolours an image through a colour table held in a texture of its own. initialize builds the
 * program, setLookupImage uploads the table and points the second sampler at unit 3, and the two
 * bind hooks attach and detach the texture for a draw. The texture name in lookupTexture is
 * replaced by each accepted image and deleted in cleanup.
 */
#include "gpu/filters/GPUImageColourLookupFilter.h"

#include "core/SxImageRgbaBytes.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ShaderTexts.h"
#include "gpu/filters/FilterTextures.h"

// Blue 0.5 gives b = 31.5: floor 31 is column 7 of row 3, ceil 32 is column 0 of row 4, and the
// two samples are mixed half and half. "inside" spans 63 of a square's 64 pixels and the 0.5 / 512
// shifts it to pixel centres, so a sample does not reach into the neighbouring square.
const juce::String colourLookupFragmentShaderText {
    swizzleHelpersText
    + "precision highp float;\n"
      "precision highp int;\n"
      "varying highp vec2 textureCoordinate;\n"
      "uniform highp float texelWidth;\n"
      "uniform highp float texelHeight;\n"
      "uniform sampler2D inputImageTexture;\n"
      "uniform sampler2D inputImageTexture2;\n"
      "uniform lowp float strength;\n"
      "void main()\n"
      "{\n"
      "    highp vec4 c = swizzleIn(texture2D(inputImageTexture, textureCoordinate));\n"
      "    highp float b = c.b * 63.0;\n"
      "    highp vec2 square1;\n"
      "    square1.y = floor(floor(b) / 8.0);\n"
      "    square1.x = floor(b) - square1.y * 8.0;\n"
      "    highp vec2 square2;\n"
      "    square2.y = floor(ceil(b) / 8.0);\n"
      "    square2.x = ceil(b) - square2.y * 8.0;\n"
      "    highp vec2 inside = (0.125 - 1.0 / 512.0) * vec2(c.r, c.g);\n"
      "    highp vec2 position1 = square1 * 0.125 + 0.5 / 512.0 + inside;\n"
      "    highp vec2 position2 = square2 * 0.125 + 0.5 / 512.0 + inside;\n"
      "    highp vec4 sample1 = swizzleIn(texture2D(inputImageTexture2, position1));\n"
      "    highp vec4 sample2 = swizzleIn(texture2D(inputImageTexture2, position2));\n"
      "    highp vec4 n = mix(sample1, sample2, fract(b));\n"
      "    gl_FragColor = swizzleOut(mix(c, vec4(n.r, n.g, n.b, c.a), strength));\n"
      "}\n"
};

GPUImageColourLookupFilter::~GPUImageColourLookupFilter() = default;

bool GPUImageColourLookupFilter::initialize()
{
    useProgramCache = true;
    checkCachedSource = true;
    return initWithTexts(defaultVertexShaderText, colourLookupFragmentShaderText);
}

void GPUImageColourLookupFilter::cleanup()
{
    if (lookupTexture != 0 && makeSharedGLContextCurrent())
    {
        deleteFilterTexture(lookupTexture);
        releaseSharedGLContext();
    }
    GPUImageTextureSamplingFilter::cleanup();
}

bool GPUImageColourLookupFilter::setLookupImage(const SxImageRgbaBytes& lookupImage)
{
    // The shader's offsets are fixed fractions of 512. The check comes before any change, so a
    // refused image leaves the earlier table in place.
    if (lookupImage.width != lookupSide || lookupImage.height != lookupSide || ! lookupImage.isValid())
    {
        logGpuFailure("colour lookup image of " + juce::String(lookupImage.width) + " x "
                      + juce::String(lookupImage.height) + " refused: it must be 512 x 512");
        return false;
    }
    if (! makeSharedGLContextCurrent())
        return false;
    // The old table goes before the upload, so an upload that gives 0 leaves the filter with none.
    deleteFilterTexture(lookupTexture);
    lookupTexture = uploadRasterTexture(GL_TEXTURE3, lookupImage);
    // Selects unit 0 again, so that later texture calls which name no unit do not act on the
    // table's.
    glActiveTexture(GL_TEXTURE0);
    releaseSharedGLContext();
    setInteger(3, "inputImageTexture2");
    return lookupTexture != 0;
}

void GPUImageColourLookupFilter::bindAdditionalInputs()
{
    // Must be the unit that setLookupImage gives the sampler.
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, lookupTexture);
}

void GPUImageColourLookupFilter::unbindAdditionalInputs()
{
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, 0);
}
