/*
 * Passes render operations on to another set of operations and returns its answers unchanged, so
 * that a subclass can watch or replace single steps. The one exception is the group of stroke
 * passes, which is split up here and run through this object's own virtual methods. A subclass
 * that overrides a step calls the form here to reach the inner operations.
 */
#include "TessarynForwardingOperations.h"

// Only a reference is kept, so the inner operations must outlive this object.
TessarynForwardingOperations::TessarynForwardingOperations(TessarynRenderOperations& innerOperations)
    : inner(innerOperations)
{
}

bool TessarynForwardingOperations::computeStructureTensorAngles(SxImageRgbaBytes& image, float preBlurRadius,
                                                                float tensorBlur, bool fullSize)
{
    return inner.computeStructureTensorAngles(image, preBlurRadius, tensorBlur, fullSize);
}

bool TessarynForwardingOperations::applyUnsharpMaskChannel(SxImageRgbaBytes& image, float radius, float amountL,
                                                           float amountA, float amountB)
{
    return inner.applyUnsharpMaskChannel(image, radius, amountL, amountA, amountB);
}

bool TessarynForwardingOperations::renderStrokePass(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                                                    const SxImageRgbaBytes& orientationField, float angle,
                                                    const SxStrokePassSettings& settings)
{
    return inner.renderStrokePass(destination, source, orientationField, angle, settings);
}

bool TessarynForwardingOperations::blendLighten(SxImageRgbaBytes& base, const SxImageRgbaBytes& top, float strength)
{
    return inner.blendLighten(base, top, strength);
}

// Deliberately does not call inner.renderStrokePasses, which might draw all passes in one go and
// bypass the overrides. Passing *this sends each pass back through renderStrokePass and
// blendLighten of this object, and from there to the inner operations one at a time.
bool TessarynForwardingOperations::renderStrokePasses(SxImageRgbaBytes& result, const SxImageRgbaBytes& source,
                                                      const SxImageRgbaBytes& orientationField, const float* angles,
                                                      int angleCount, const SxStrokePassSettings& settings)
{
    return renderStrokePassesOneByOne(*this, result, source, orientationField, angles, angleCount, settings);
}

bool TessarynForwardingOperations::applySaturateContrastGamma(SxImageRgbaBytes& image, float saturation,
                                                              float contrast, float gamma, const float* lumaWeights)
{
    return inner.applySaturateContrastGamma(image, saturation, contrast, gamma, lumaWeights);
}

bool TessarynForwardingOperations::applyUnsharpMask(SxImageRgbaBytes& image, float radius, float amount)
{
    return inner.applyUnsharpMask(image, radius, amount);
}

void TessarynForwardingOperations::invertColours(SxImageRgbaBytes& image)
{
    inner.invertColours(image);
}

void TessarynForwardingOperations::releaseWorkingRasters()
{
    inner.releaseWorkingRasters();
}

void TessarynForwardingOperations::finishSequence()
{
    inner.finishSequence();
}
