/*
 * Runs the render operations on the GPU, each call holding gpuRenderLock for as long as its GL
 * work lasts. The basic form draws stroke passes one by one, each under its own lock, while the
 * merged form hands all angles over in a single locked call. A sequence ends with finishSequence,
 * which gives up the shared GL context.
 */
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
    // The leading :: picks the free function. Without it the name would find this method, which
    // would call itself without end.
    return ::computeStructureTensorAngles(image, preBlurRadius, tensorBlur, fullSize);
}

bool TessarynGpuOperations::applyUnsharpMaskChannel(SxImageRgbaBytes& image, float radius, float amountL,
                                                    float amountA, float amountB)
{
    const juce::ScopedLock lock(gpuRenderLock);
    return applyUnsharpMaskChannelGpu(image, radius, amountL, amountA, amountB);
}

bool TessarynGpuOperations::renderStrokePass(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                                             const SxImageRgbaBytes& orientationField, float angle,
                                             const SxStrokePassSettings& settings)
{
    const juce::ScopedLock lock(gpuRenderLock);
    return renderStrokePassGpu(destination, source, orientationField, angle, settings);
}

bool TessarynGpuOperations::blendLighten(SxImageRgbaBytes& base, const SxImageRgbaBytes& top, float strength)
{
    const juce::ScopedLock lock(gpuRenderLock);
    return blendLightenGpu(base, top, strength);
}

// Takes no lock of its own: the single steps run through this object's methods, which lock for
// themselves. Other GPU work can therefore slip in between two passes.
bool TessarynGpuOperations::renderStrokePasses(SxImageRgbaBytes& result, const SxImageRgbaBytes& source,
                                               const SxImageRgbaBytes& orientationField, const float* angles,
                                               int angleCount, const SxStrokePassSettings& settings)
{
    return renderStrokePassesOneByOne(*this, result, source, orientationField, angles, angleCount, settings);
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

// Works through the image's own method and not through a GPU operation, so gpuRenderLock is not
// taken.
void TessarynGpuOperations::invertColours(SxImageRgbaBytes& image)
{
    image.invertColours();
}

void TessarynGpuOperations::finishSequence()
{
    // The context is shared, so it is released under the same lock as the drawing; otherwise it
    // could vanish in the middle of another thread's operation.
    const juce::ScopedLock lock(gpuRenderLock);
    releaseSharedGLContextFully();
}

TessarynMergedPassGpuOperations& TessarynMergedPassGpuOperations::instance()
{
    // Made on the first call, which C++ guarantees happens once even with several threads, and
    // kept until the program ends.
    static TessarynMergedPassGpuOperations operations;
    return operations;
}

// Replaces the pass-by-pass form with one GPU call for all angleCount angles. The lock is held for
// the whole group, so no other locked operation can run between its passes.
bool TessarynMergedPassGpuOperations::renderStrokePasses(SxImageRgbaBytes& result, const SxImageRgbaBytes& source,
                                                         const SxImageRgbaBytes& orientationField, const float* angles,
                                                         int angleCount, const SxStrokePassSettings& settings)
{
    const juce::ScopedLock lock(gpuRenderLock);
    return renderStrokePassesGpu(result, source, orientationField, angles, angleCount, settings);
}
