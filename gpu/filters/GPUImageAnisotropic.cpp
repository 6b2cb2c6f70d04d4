/*
 * Sets up and draws two streamline smoothing filters guided by a tensor field, one in many passes
 * and one in a single pass. initWithTensor checks the settings, writes the streamline length into
 * the shader source and builds the program, so it has to succeed before a draw. For drawing, the
 * tensor field is turned into a byte image of directions and uploaded as a texture. The multi-pass
 * filter does this anew for the angle of each pass it prepares; the single-pass filter does it
 * once and gives its start angle to the shader.
 */
#include "gpu/filters/GPUImageAnisotropic.h"

#include "core/SxImageRgbaBytes.h"
#include "core/SxSmartPtr.h"
#include "core/SxImageRgbaFloat.h"
#include "gpu/GLErrorCheck.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ShaderTexts.h"
#include "gpu/filters/FilterTextures.h"
#include "gpu/filters/StreamlineShaderTexts.h"
#include "gpu/filters/StrokeShaderTexts.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
    // Packs a signed value into a byte with 128 as zero: 1 becomes 192, -1 becomes 64 and 1.1
    // becomes 198. Values of -2 and below give 0, values of 2 and above give 255.
    uint8_t encodeDirection(float value) noexcept
    {
        const float level = value * 64.0f + 128.0f;
        // Written as a negated comparison so that NaN also gives 0; converting NaN to an integer
        // is undefined.
        if (! (level > 0.0f))
            return 0;
        return level > 255.0f ? (uint8_t) 255 : (uint8_t) (int) level;
    }

    bool isUsableTensor(const SxImageRgbaFloat* tensor) noexcept { return tensor != nullptr && tensor->isValid(); }

    // The longer side over 1024, so a 2048 x 1000 field gives 2.
    float documentScaleOf(const SxImageRgbaFloat& tensor)
    {
        return (float) std::max(tensor.width, tensor.height) * 0.0009765625f;
    }

    // The checks both filters make of their set-up numbers; logs what it refuses.
    bool areUsableStreamlineSettings(const SxImageRgbaFloat* tensor, float amplitude, float spatialStep,
                                     float gaussPrecision, float extra, const char* what)
    {
        // The order matters: amplitude is known to be finite and not negative before
        // streamlineLength takes its square root. extra is the angle step for one filter and the
        // start angle for the other, so it need only be finite here.
        const bool ok = isUsableTensor(tensor) && std::isfinite(amplitude) && amplitude >= 0.0f
                        && std::isfinite(spatialStep) && std::isfinite(gaussPrecision) && std::isfinite(extra)
                        && isUsableShaderLength(GPUImageAnisotropic::streamlineLength(amplitude, gaussPrecision));
        if (! ok)
            logGpuFailure(juce::String(what) + " refused: amplitude " + juce::String(amplitude) + ", step "
                          + juce::String(spatialStep) + ", precision " + juce::String(gaussPrecision) + ", "
                          + juce::String(extra) + (isUsableTensor(tensor) ? "" : ", no tensor field"));
        return ok;
    }

    // The length goes in as a literal because GLSL ES 2 only guarantees loops with constant
    // bounds. A different amplitude or precision can therefore mean a different program.
    juce::String streamlineFragmentText(const juce::String& body, float amplitude, float gaussPrecision)
    {
        const float length = GPUImageAnisotropic::streamlineLength(amplitude, gaussPrecision);
        return (swizzleHelpersText + body).replace("HARD_CODED_LENGTH", streamlineFloatLiteral(length));
    }
}

// Gives an image of the tensor's size, which the caller owns, or null when the tensor or the new
// image is not valid. Only the first two bytes of a pixel carry the direction.
SxImageRgbaBytes* makeStreamlineOrientationImage(const SxImageRgbaFloat& tensorImage, float angleDegrees)
{
    if (! tensorImage.isValid())
        return nullptr;
    SxOwned<SxImageRgbaBytes> image(new SxImageRgbaBytes(tensorImage.width, tensorImage.height));
    if (! image->isValid())
        return nullptr;

    const float theta = (float) ((double) angleDegrees * 3.141592653589793 / 180.0);
    const float c = std::cos(theta), s = std::sin(theta);
    for (int y = 0; y < tensorImage.height; ++y)
    {
        const float* from = tensorImage.getRow(y);
        uint8_t* to = image->getRow(y);
        for (int x = 0; x < tensorImage.width; ++x, from += 4, to += 4)
        {
            // Multiplies the symmetric matrix (e, f; f, g) by the unit vector (c, s); the first
            // float of the pixel is not read. With angle 0, e = 1 and f = g = 0 the result is (1,
            // 0), stored as the bytes 198 and 128.
            const float e = from[1], f = from[2], g = from[3];
            const float gx = c * e + s * f;
            const float gy = s * g + c * f;
            // Scales the vector to a length of about 1.1. The small constant prevents a division
            // by zero: a zero vector stays zero and is stored as 128, 128. Squaring in double
            // keeps large floats from overflowing.
            const float k = (float) (1.1 / std::sqrt((double) gx * gx + 0.00001 + (double) gy * gy));
            to[0] = encodeDirection(k * gx);
            to[1] = encodeDirection(k * gy);
            to[2] = 0;
            to[3] = 0;
        }
    }
    return image.release();
}

// Multi-pass ------------------------------------------------------------------

GPUImageAnisotropic::~GPUImageAnisotropic() = default;

// Amplitude 8 and precision 2 give sqrt(16) * 2 = 8; amplitude 0 gives the floor of 1.
float GPUImageAnisotropic::streamlineLength(float amplitude, float gaussPrecision)
{
    return std::max(std::sqrt(2.0f * amplitude) * gaussPrecision, 1.0f);
}

// Whole steps in a full turn, and at least one: 45 gives 8, 50 gives 7 (7.2 cut down) and 400
// gives 1. step must be above 0, which initWithTensor checks first.
int GPUImageAnisotropic::passCountForAngleStep(float step)
{
    return (int) std::max(1.0, std::trunc(360.0 / (double) step));
}

bool GPUImageAnisotropic::initWithTensor(const SxImageRgbaFloat* tensor, float newAmplitude, float newSpatialStep,
                                         float newAngleStep, float newGaussPrecision)
{
    tensorImage = tensor;
    // The shared check accepts zero and negative values for its last number, so the angle step
    // needs its own test. The negated comparison refuses NaN as well.
    if (! areUsableStreamlineSettings(tensor, newAmplitude, newSpatialStep, newGaussPrecision, newAngleStep,
                                      "streamline smoothing")
        || ! (newAngleStep > 0.0f))
    {
        if (! (newAngleStep > 0.0f))
            logGpuFailure("streamline smoothing refused: angle step " + juce::String(newAngleStep));
        return false;
    }

    // The tensor is dereferenced only after the checks have ruled out null. A refusal leaves these
    // settings as they were, although tensorImage has already been replaced.
    documentScale = documentScaleOf(*tensor);
    amplitude = newAmplitude;
    spatialStep = newSpatialStep;
    angleStep = newAngleStep;
    gaussPrecision = newGaussPrecision;

    fragmentText = streamlineFragmentText(anisotropicFragmentShaderText, amplitude, gaussPrecision);
    useProgramCache = true;
    checkCachedSource = true;
    if (! initWithTextsAndPasses(streamlineVertexShaderText, fragmentText, passCountForAngleStep(angleStep)))
        return false;

    // GL ignores writes to location -1, so setting a value through this uniform has no effect.
    filterPassUniform = -1;
    tensorTextureUniform = filterProgram->uniformIndex("tensorImageTexture");
    sourceTextureUniform = filterProgram->uniformIndex("srcImageTexture");
    totalPassesUniform = filterProgram->uniformIndex("totalPasses");
    passIndexUniform = filterProgram->uniformIndex("passIndex");
    gaussPrecisionUniform = filterProgram->uniformIndex("gauss_prec");

    setInteger(passCount, "totalPasses");
    // The product without the floor of 1 that streamlineLength applies: amplitude 0 sends 0 here
    // while the length in the shader source is 1.
    setFloat(std::sqrt(2.0f * amplitude) * gaussPrecision, "gauss_prec");
    // These numbers must match the units used for uploading and binding: GL_TEXTURE3 for the
    // source and GL_TEXTURE4 for the tensor.
    setInteger(3, "srcImageTexture");
    setInteger(4, "tensorImageTexture");
    return true;
}

// Keeps the pointer, not the pixels, so the memory has to stay valid until drawing has uploaded
// it.
void GPUImageAnisotropic::setSourcePixels(const uint8_t* pixels, int width, int height)
{
    sourcePixels = pixels;
    sourceWidth = width;
    sourceHeight = height;
}

SxImageRgbaBytes* GPUImageAnisotropic::makeOrientationImage(float angleDegrees) const
{
    return isUsableTensor(tensorImage) ? makeStreamlineOrientationImage(*tensorImage, angleDegrees) : nullptr;
}

void GPUImageAnisotropic::deleteOutputTexture()
{
    GPUImageMultiPassTextureSamplingFilter::deleteOutputTexture();
    deleteSharedTexture(tensorTexture);
    deleteSharedTexture(sourceTexture);
}

// Prepares the pass numbered passIndex: its angle is passIndex times the step, so pass 3 at 45
// degrees uses 135. Returns false when the direction image cannot be made or uploaded.
bool GPUImageAnisotropic::applyUniforms()
{
    if (! GPUImageMultiPassTextureSamplingFilter::applyUniforms())
        return false;

    const float angle = (float) ((double) passIndex * (double) angleStep);
    const SxOwned<SxImageRgbaBytes> orientation(makeOrientationImage(angle));
    if (orientation == nullptr)
    {
        logGpuFailure("streamline smoothing: no orientation image for pass " + juce::String(passIndex));
        return false;
    }
    // The previous pass's directions go before the new ones are uploaded, so the filter holds one
    // such texture at a time.
    deleteFilterTexture(tensorTexture);
    tensorTexture = uploadRasterTexture(GL_TEXTURE4, *orientation);
    if (tensorTexture == 0)
        return false;
    // The upload has left unit 4 active. Without switching to unit 3 first, the source would be
    // bound over the directions.
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, sourceTexture);
    glUniform1f(passIndexUniform, (float) passIndex);
    return true;
}

bool GPUImageAnisotropic::renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                          GLuint inputTexture)
{
    // While pixels are being read back nothing is drawn, and the textures stay as they are.
    if (readingPixels)
        return true;
    if (! isUsableTensor(tensorImage) || sourcePixels == nullptr || sourceWidth <= 0 || sourceHeight <= 0)
    {
        logGpuFailure("streamline smoothing has no tensor field or source pixels to draw with");
        return false;
    }
    if (! makeSharedGLContextCurrent())
        return false;

    // The source is uploaded afresh for each draw, before the base class draws, because
    // applyUniforms binds it. It stays allocated until the next draw or deleteOutputTexture, while
    // the direction texture is freed at the end of this method.
    deleteFilterTexture(sourceTexture);
    sourceTexture = uploadRasterTexture(GL_TEXTURE3, sourcePixels, sourceWidth, sourceHeight);
    if (sourceTexture == 0)
        return false;

    const bool drawn = GPUImageMultiPassTextureSamplingFilter::renderToTexture(vertices, textureCoordinates,
                                                                             inputTexture);
    deleteFilterTexture(tensorTexture);
    return drawn;
}

// Single pass -----------------------------------------------------------------

GPUImageAnisotropicSinglePass::~GPUImageAnisotropicSinglePass() = default;

bool GPUImageAnisotropicSinglePass::initWithTensor(const SxImageRgbaFloat* tensor, float newAmplitude,
                                                   float newSpatialStep, float newGaussPrecision, float newStartAngle)
{
    tensorImage = tensor;
    // The start angle need only be finite; zero and negative angles are accepted, since nothing is
    // divided by it.
    if (! areUsableStreamlineSettings(tensor, newAmplitude, newSpatialStep, newGaussPrecision, newStartAngle,
                                      "single-pass streamline smoothing"))
        return false;

    documentScale = documentScaleOf(*tensor);
    amplitude = newAmplitude;
    spatialStep = newSpatialStep;
    gaussPrecision = newGaussPrecision;
    startAngle = newStartAngle;

    // Below 1 the loop would run no step and divide 0 by 0: the bound keeps
    // at least the start pixel.
    fragmentText = streamlineFragmentText(anisotropicSinglePassFragmentShaderText, amplitude, gaussPrecision);
    useProgramCache = true;
    checkCachedSource = true;
    if (! initWithTexts(streamlineVertexShaderText, fragmentText))
        return false;

    tensorTextureUniform = filterProgram->uniformIndex("tensorImageTexture");
    gaussPrecisionUniform = filterProgram->uniformIndex("gauss_prec");
    startAngleUniform = filterProgram->uniformIndex("startAngle");
    setFloat(std::sqrt(2.0f * amplitude) * gaussPrecision, "gauss_prec");
    setFloat(startAngle, "startAngle");
    // This filter has no separate source texture, so the directions sit on unit 3 here, not on 4,
    // and renderToTexture must upload them there.
    setInteger(3, "tensorImageTexture");
    return true;
}

SxImageRgbaBytes* GPUImageAnisotropicSinglePass::makeOrientationImage(float angleDegrees) const
{
    return isUsableTensor(tensorImage) ? makeStreamlineOrientationImage(*tensorImage, angleDegrees) : nullptr;
}

void GPUImageAnisotropicSinglePass::deleteOutputTexture()
{
    GPUImageTextureSamplingFilter::deleteOutputTexture();
    deleteSharedTexture(tensorTexture);
}

bool GPUImageAnisotropicSinglePass::renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                                    GLuint inputTexture)
{
    if (readingPixels)
        return true;
    if (! makeSharedGLContextCurrent())
        return false;
    // Directions are made for angle 0 whatever the start angle is; that angle reaches the shader
    // as a uniform.
    const SxOwned<SxImageRgbaBytes> orientation(makeOrientationImage(0.0f));
    if (orientation == nullptr)
    {
        logGpuFailure("single-pass streamline smoothing has no tensor field to draw with");
        return false;
    }
    deleteFilterTexture(tensorTexture);
    tensorTexture = uploadRasterTexture(GL_TEXTURE3, *orientation);
    if (tensorTexture == 0)
        return false;

    const bool drawn = GPUImageTextureSamplingFilter::renderToTexture(vertices, textureCoordinates, inputTexture);
    // Waits until GL has finished the draw, so nothing is still reading the direction texture when
    // it is deleted.
    glFinish();
    deleteFilterTexture(tensorTexture);
    return drawn;
}
