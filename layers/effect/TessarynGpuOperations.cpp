#include "TessarynGpuOperations.h"

#include "core/SxImageRgbaBytes.h"
#include "gpu/ops/BlendOps.h"
#include "gpu/ops/ColourOps.h"
#include "gpu/ops/StrokePassOps.h"
#include "gpu/ops/StructureTensorAngles.h"
#include "gpu/ops/UnsharpMaskOps.h"

TessarynGpuOperations& TessarynGpuOperations::real()
{
    static TessarynGpuOperations operations;
    return operations;
}

bool TessarynGpuOperations::computeStructureTensorAngles(SxImageRgbaBytes& image, float preBlurRadius,
                                                         float tensorBlur, bool fullSize)
{
    return ::computeStructureTensorAngles(image, preBlurRadius, tensorBlur, fullSize);
}

bool TessarynGpuOperations::applyUnsharpMaskChannel(SxImageRgbaBytes& image, float radius, float amountL,
                                                    float amountA, float amountB)
{
    return applyUnsharpMaskChannelGpu(image, radius, amountL, amountA, amountB);
}

bool TessarynGpuOperations::renderStrokePass(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                                             const SxImageRgbaBytes& orientationField, float smooth, float length,
                                             float angle, float sharpRadius, float sharpAmount, float lightRadius,
                                             float lightAmount, float scale)
{
    return renderStrokePassGpu(destination, source, orientationField, smooth, length, angle, sharpRadius,
                               sharpAmount, lightRadius, lightAmount, scale);
}

bool TessarynGpuOperations::blendLighten(SxImageRgbaBytes& base, const SxImageRgbaBytes& top, float strength)
{
    return blendLightenGpu(base, top, strength);
}

bool TessarynGpuOperations::applySaturateContrastGamma(SxImageRgbaBytes& image, float saturation, float contrast,
                                                       float gamma, const float* lumaWeights)
{
    return applySaturateContrastGammaGpu(image, saturation, contrast, gamma, lumaWeights);
}

bool TessarynGpuOperations::applyUnsharpMask(SxImageRgbaBytes& image, float radius, float amount)
{
    return applyUnsharpMaskGpu(image, radius, amount);
}

void TessarynGpuOperations::invertColours(SxImageRgbaBytes& image)
{
    image.invertColours();
}
