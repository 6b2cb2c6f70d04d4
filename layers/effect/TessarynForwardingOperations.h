#pragma once

#include "TessarynRenderOperations.h"

// Forwards every operation to inner operations, for callers that watch or
// wrap some of them: they override those and call this class's form. The
// stroke passes run one by one through this object's renderStrokePass and
// blendLighten, so that an override of those sees every pass.
class TessarynForwardingOperations : public TessarynRenderOperations
{
public:
    // Not owned; the real operations of the process unless told otherwise.
    explicit TessarynForwardingOperations(TessarynRenderOperations& innerOperations = TessarynRenderOperations::real());

    bool computeStructureTensorAngles(SxImageRgbaBytes& image, float preBlurRadius, float tensorBlur,
                                      bool fullSize) override;
    bool applyUnsharpMaskChannel(SxImageRgbaBytes& image, float radius, float amountL, float amountA,
                                 float amountB) override;
    bool renderStrokePass(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                          const SxImageRgbaBytes& orientationField, float angle,
                          const SxStrokePassSettings& settings) override;
    bool blendLighten(SxImageRgbaBytes& base, const SxImageRgbaBytes& top, float strength) override;
    bool renderStrokePasses(SxImageRgbaBytes& result, const SxImageRgbaBytes& source,
                            const SxImageRgbaBytes& orientationField, const float* angles, int angleCount,
                            const SxStrokePassSettings& settings) override;
    bool applySaturateContrastGamma(SxImageRgbaBytes& image, float saturation, float contrast, float gamma,
                                    const float* lumaWeights) override;
    bool applyUnsharpMask(SxImageRgbaBytes& image, float radius, float amount) override;
    void invertColours(SxImageRgbaBytes& image) override;
    void releaseWorkingRasters() override;
    void finishSequence() override;

    TessarynRenderOperations& inner;
};
