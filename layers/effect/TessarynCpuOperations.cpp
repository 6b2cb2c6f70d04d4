/*
 * Forwards each image operation of the render interface to a free kernel function, or to the image
 * itself, and hands the kernel's success flag back unchanged. The shared instance sets the
 * kernels' thread count while it is being constructed, so a caller that goes through instance()
 * has it in place before its first operation. Pixels stay in the caller's rasters; working memory
 * the kernels keep between calls goes only when releaseWorkingRasters is called.
 */
#include "TessarynCpuOperations.h"

#include "core/SxImageRgbaBytes.h"
#include "imaging/effect/SxTessarynCpuKernels.h"

#include <cstdlib>

TessarynCpuOperations& TessarynCpuOperations::instance()
{
    // A function-local static is built on the first call, and the language makes concurrent first
    // calls wait for that one construction.
    static TessarynCpuOperations operations;
    return operations;
}

TessarynCpuOperations::TessarynCpuOperations()
{
    // Runs once, so a later change of the environment variable is not passed on by this class.
    setTessarynCpuThreads(threadCountFromEnvironment());
}

int TessarynCpuOperations::threadCountFromEnvironment()
{
    if (const char* text = std::getenv("TESSARYN_THREADS"))
    {
        char* end = nullptr;
        const long count = std::strtol(text, &end, 10);
        // The end checks refuse empty text and trailing characters: "8" gives 8, while "8x" and "8
        // " fall through to 0. A number too large for long comes back as LONG_MAX and fails the
        // upper bound, so the cast to int cannot lose digits.
        if (end != text && *end == '\0' && count >= 1 && count <= 1024)
            return (int) count;
    }
    return 0;
}

bool TessarynCpuOperations::computeStructureTensorAngles(SxImageRgbaBytes& image, float preBlurRadius,
                                                         float tensorBlur, bool fullSize)
{
    return computeStructureTensorAnglesCpu(image, preBlurRadius, tensorBlur, fullSize);
}

bool TessarynCpuOperations::computeOrientationField(SxImageRgbaBytes& field, const SxImageRgbaBytes& source,
                                                    float preBlurRadius, float tensorBlur, bool fullSize)
{
    return computeOrientationFieldCpu(field, source, preBlurRadius, tensorBlur, fullSize);
}

bool TessarynCpuOperations::applyUnsharpMaskChannel(SxImageRgbaBytes& image, float radius, float amountL,
                                                    float amountA, float amountB)
{
    return applyUnsharpMaskChannelCpu(image, radius, amountL, amountA, amountB);
}

bool TessarynCpuOperations::renderStrokePass(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                                             const SxImageRgbaBytes& orientationField, float angle,
                                             const SxStrokePassSettings& settings)
{
    return renderStrokePassCpu(destination, source, orientationField, angle, settings);
}

bool TessarynCpuOperations::blendLighten(SxImageRgbaBytes& base, const SxImageRgbaBytes& top, float strength)
{
    return blendLightenCpu(base, top, strength);
}

bool TessarynCpuOperations::renderStrokePasses(SxImageRgbaBytes& result, const SxImageRgbaBytes& source,
                                               const SxImageRgbaBytes& orientationField, const float* angles,
                                               int angleCount, const SxStrokePassSettings& settings)
{
    return renderStrokePassesCpu(result, source, orientationField, angles, angleCount, settings);
}

bool TessarynCpuOperations::renderStrokePassesInPlace(SxImageRgbaBytes& image,
                                                      const SxImageRgbaBytes& orientationField, const float* angles,
                                                      int angleCount, const SxStrokePassSettings& settings)
{
    // The image is both input and result, so after a false return it may be partly drawn;
    // TessarynEffect::render then drops or clears its rasters.
    return renderStrokePassesInPlaceCpu(image, orientationField, angles, angleCount, settings);
}

bool TessarynCpuOperations::applySaturateContrastGamma(SxImageRgbaBytes& image, float saturation, float contrast,
                                                       float gamma, const float* lumaWeights)
{
    return applySaturateContrastGammaCpu(image, saturation, contrast, gamma, lumaWeights);
}

bool TessarynCpuOperations::applyUnsharpMask(SxImageRgbaBytes& image, float radius, float amount)
{
    return applyUnsharpMaskCpu(image, radius, amount);
}

void TessarynCpuOperations::invertColours(SxImageRgbaBytes& image)
{
    image.invertColours();
}

void TessarynCpuOperations::releaseWorkingRasters()
{
    // A final render calls this after the pre-sharpening as well as at its end, so operations must
    // still work after a release.
    releaseTessarynCpuWorkingRasters();
}

void TessarynCpuOperations::finishSequence() {}
