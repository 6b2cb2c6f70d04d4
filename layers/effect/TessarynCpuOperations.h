#pragma once

#include "TessarynRenderOperations.h"

// The CPU road: the same arithmetic as the GPU road over plain memory
// (imaging/effect/SxTessarynCpuKernels.h), in bands on OpenCV's threads. It
// takes no GL lock and needs no GL context.
class TessarynCpuOperations : public TessarynRenderOperations
{
public:
    // The process-wide instance the CPU road runs. Made once a process, it
    // gives the kernels the thread count of threadCountFromEnvironment.
    static TessarynCpuOperations& instance();

    // The CPU road's thread count: TESSARYN_THREADS when it holds a whole
    // number of 1 to 1024, else 0 (the machine's own count).
    static int threadCountFromEnvironment();

    bool computeStructureTensorAngles(SxImageRgbaBytes& image, float preBlurRadius, float tensorBlur,
                                      bool fullSize) override;
    // Reads source without a full-size copy.
    bool computeOrientationField(SxImageRgbaBytes& field, const SxImageRgbaBytes& source, float preBlurRadius,
                                 float tensorBlur, bool fullSize) override;
    bool applyUnsharpMaskChannel(SxImageRgbaBytes& image, float radius, float amountL, float amountA,
                                 float amountB) override;
    bool renderStrokePass(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                          const SxImageRgbaBytes& orientationField, float angle,
                          const SxStrokePassSettings& settings) override;
    bool blendLighten(SxImageRgbaBytes& base, const SxImageRgbaBytes& top, float strength) override;
    bool renderStrokePasses(SxImageRgbaBytes& result, const SxImageRgbaBytes& source,
                            const SxImageRgbaBytes& orientationField, const float* angles, int angleCount,
                            const SxStrokePassSettings& settings) override;
    // In place, band by band.
    bool renderStrokePassesInPlace(SxImageRgbaBytes& image, const SxImageRgbaBytes& orientationField,
                                   const float* angles, int angleCount, const SxStrokePassSettings& settings) override;
    bool applySaturateContrastGamma(SxImageRgbaBytes& image, float saturation, float contrast, float gamma,
                                    const float* lumaWeights) override;
    bool applyUnsharpMask(SxImageRgbaBytes& image, float radius, float amount) override;
    void invertColours(SxImageRgbaBytes& image) override;
    // The kernels' kept band rasters.
    void releaseWorkingRasters() override;
    // Nothing to release: no GL context is ever bound.
    void finishSequence() override;

private:
    TessarynCpuOperations();
};
