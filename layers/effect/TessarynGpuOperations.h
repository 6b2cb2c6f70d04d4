#pragma once

#include "TessarynRenderOperations.h"

// The GPU road: every operation a tiled GPU operation (invertColours runs on
// the CPU), each under gpuRenderLock for its own GL work only, so that other
// GL users may run between two steps of a render.
//
// The stroke passes have two forms with the same result. This class runs
// them one by one through renderStrokePass and blendLighten;
// TessarynMergedPassGpuOperations, the form the GPU road runs, draws all
// passes of a tile in one GPU operation without reading each pass back.
class TessarynGpuOperations : public TessarynRenderOperations
{
public:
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
    // Unbinds whatever an operation left bound (the use count set to 0).
    void finishSequence() override;
};

class TessarynMergedPassGpuOperations : public TessarynGpuOperations
{
public:
    // The process-wide instance the GPU road runs.
    static TessarynMergedPassGpuOperations& instance();

    bool renderStrokePasses(SxImageRgbaBytes& result, const SxImageRgbaBytes& source,
                            const SxImageRgbaBytes& orientationField, const float* angles, int angleCount,
                            const SxStrokePassSettings& settings) override;
};
