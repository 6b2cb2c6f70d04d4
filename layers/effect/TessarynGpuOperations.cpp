#include "TessarynGpuOperations.h"

#include "core/SxImageRgbaBytes.h"
#include "core/SxSmartPtr.h"
#include "gpu/ops/BlendOps.h"
#include "gpu/ops/ColourOps.h"
#include "gpu/ops/StrokePassOps.h"
#include "gpu/ops/StructureTensorAngles.h"
#include "gpu/ops/UnsharpMaskOps.h"

#include <memory>

namespace
{
    // The real operations with the passes of a tile kept on the GPU.
    class MergedPassOperations : public TessarynGpuOperations
    {
    public:
        bool renderStrokePasses(SxImageRgbaBytes& result, const SxImageRgbaBytes& source,
                                const SxImageRgbaBytes& orientationField, float smooth, float length,
                                const float* angles, int angleCount, float sharpRadius, float sharpAmount,
                                float lightRadius, float lightAmount, float scale) override
        {
            return renderStrokePassesGpu(result, source, orientationField, smooth, length, angles, angleCount,
                                         sharpRadius, sharpAmount, lightRadius, lightAmount, scale);
        }
    };
}

TessarynGpuOperations& TessarynGpuOperations::real()
{
    static MergedPassOperations operations;
    return operations;
}

bool TessarynGpuOperations::renderStrokePasses(SxImageRgbaBytes& result, const SxImageRgbaBytes& source,
                                               const SxImageRgbaBytes& orientationField, float smooth, float length,
                                               const float* angles, int angleCount, float sharpRadius,
                                               float sharpAmount, float lightRadius, float lightAmount, float scale)
{
    SxOwned<SxImageRgbaBytes> pass;
    for (int i = 0; i < angleCount; ++i)
    {
        SxImageRgbaBytes* destination = &result;
        if (i > 0)
        {
            if (pass == nullptr)
            {
                pass.reset(new SxImageRgbaBytes(source.width, source.height));
                if (! pass->isValid())
                    return false;
            }
            destination = pass.get();
        }

        destination->copyPixelsFrom(source);
        if (! renderStrokePass(*destination, source, orientationField, smooth, length, angles[i], sharpRadius,
                               sharpAmount, lightRadius, lightAmount, scale))
            return false;

        if (i > 0 && ! blendLighten(result, *pass, 1.0f))
            return false;
    }
    return true;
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
