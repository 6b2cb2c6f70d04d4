#include "TessarynGpuOperations.h"

#include "core/SxImageRgbaBytes.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ops/BlendOps.h"
#include "gpu/ops/ColourOps.h"
#include "gpu/ops/StrokePassOps.h"
#include "gpu/ops/StructureTensorAngles.h"
#include "gpu/ops/UnsharpMaskOps.h"

bool TessarynGpuOperations::computeStructureTensorAngles(SxImageRgbaBytes& image, float preBlurRadius,
                                                         float tensorBlur, bool fullSize)
{
    const juce::ScopedLock lock(gpuRenderLock);
    return ::computeStructureTensorAngles(image, preBlurRadius, tensorBlur, fullSize);
}

bool TessarynGpuOperations::applyUnsharpMaskChannel(SxImageRgbaBytes& image, float radius, float amountL,
                                                    float amountA, float amountB)
{
    const juce::ScopedLock lock(gpuRenderLock);
    return applyUnsharpMaskChannelGpu(image, radius, amountL, amountA, amountB);
}

bool TessarynGpuOperations::renderStrokePass(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                                             const SxImageRgbaBytes& orientationField, float smooth, float length,
                                             float angle, float sharpRadius, float sharpAmount, float lightRadius,
                                             float lightAmount, float scale)
{
    const juce::ScopedLock lock(gpuRenderLock);
    return renderStrokePassGpu(destination, source, orientationField, smooth, length, angle, sharpRadius,
                               sharpAmount, lightRadius, lightAmount, scale);
}

bool TessarynGpuOperations::blendLighten(SxImageRgbaBytes& base, const SxImageRgbaBytes& top, float strength)
{
    const juce::ScopedLock lock(gpuRenderLock);
    return blendLightenGpu(base, top, strength);
}

bool TessarynGpuOperations::renderStrokePasses(SxImageRgbaBytes& result, const SxImageRgbaBytes& source,
                                               const SxImageRgbaBytes& orientationField, float smooth, float length,
                                               const float* angles, int angleCount, float sharpRadius,
                                               float sharpAmount, float lightRadius, float lightAmount, float scale)
{
    return renderStrokePassesOneByOne(*this, result, source, orientationField, smooth, length, angles, angleCount,
                                      sharpRadius, sharpAmount, lightRadius, lightAmount, scale);
}

bool TessarynGpuOperations::applySaturateContrastGamma(SxImageRgbaBytes& image, float saturation, float contrast,
                                                       float gamma, const float* lumaWeights)
{
    const juce::ScopedLock lock(gpuRenderLock);
    return applySaturateContrastGammaGpu(image, saturation, contrast, gamma, lumaWeights);
}

bool TessarynGpuOperations::applyUnsharpMask(SxImageRgbaBytes& image, float radius, float amount)
{
    const juce::ScopedLock lock(gpuRenderLock);
    return applyUnsharpMaskGpu(image, radius, amount);
}

void TessarynGpuOperations::invertColours(SxImageRgbaBytes& image)
{
    image.invertColours();
}

void TessarynGpuOperations::finishSequence()
{
    const juce::ScopedLock lock(gpuRenderLock);
    releaseSharedGLContextFully();
}

TessarynMergedPassGpuOperations& TessarynMergedPassGpuOperations::instance()
{
    static TessarynMergedPassGpuOperations operations;
    return operations;
}

bool TessarynMergedPassGpuOperations::renderStrokePasses(SxImageRgbaBytes& result, const SxImageRgbaBytes& source,
                                                         const SxImageRgbaBytes& orientationField, float smooth,
                                                         float length, const float* angles, int angleCount,
                                                         float sharpRadius, float sharpAmount, float lightRadius,
                                                         float lightAmount, float scale)
{
    const juce::ScopedLock lock(gpuRenderLock);
    return renderStrokePassesGpu(result, source, orientationField, smooth, length, angles, angleCount, sharpRadius,
                                 sharpAmount, lightRadius, lightAmount, scale);
}
