#pragma once

#include "imaging/effect/SxStrokePassSettings.h"

class SxImageRgbaBytes;

// The raster operations the product effect's render calls, as a pure
// interface: one implementation runs them as tiled GPU operations
// (TessarynGpuOperations.h), the other over plain memory on the CPU
// (TessarynCpuOperations.h), with the same results. Every operation but
// invertColours answers false when it failed, leaving its image as it was
// (but see renderStrokePasses; the CPU road's unsharp masks, which work in
// place in bands of rows on a tall image, may also leave it part done).
//
// Callers that watch or wrap the operations derive from
// TessarynForwardingOperations.
class TessarynRenderOperations
{
public:
    virtual ~TessarynRenderOperations() = default;

    // The process-wide instance of the road chosen for this process
    // (TessarynRenderRoad.h): the only place that picks one.
    static TessarynRenderOperations& real();

    // Picks the road once, with the value of the settings key (empty when the
    // settings file has none), and writes it to the log. Later calls, and
    // real() after one, keep the first choice; real() before any call picks
    // without a settings value.
    static void chooseRoadOnce(const char* settingsValue);

    virtual bool computeStructureTensorAngles(SxImageRgbaBytes& image, float preBlurRadius, float tensorBlur,
                                              bool fullSize) = 0;
    // computeStructureTensorAngles of source into field (made or resized
    // here); source is left as it was. This one works on a full-size copy of
    // source in field; a road that can read source without it overrides it.
    virtual bool computeOrientationField(SxImageRgbaBytes& field, const SxImageRgbaBytes& source,
                                         float preBlurRadius, float tensorBlur, bool fullSize);
    virtual bool applyUnsharpMaskChannel(SxImageRgbaBytes& image, float radius, float amountL, float amountA,
                                         float amountB) = 0;
    virtual bool renderStrokePass(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                                  const SxImageRgbaBytes& orientationField, float angle,
                                  const SxStrokePassSettings& settings) = 0;
    virtual bool blendLighten(SxImageRgbaBytes& base, const SxImageRgbaBytes& top, float strength) = 0;
    // One pass per angle, each from source, merged by lighten into result
    // (which must not be source). Unlike the other operations, a failure part
    // way may leave result half drawn (no full-size scratch copy keeps it):
    // the caller drops it.
    virtual bool renderStrokePasses(SxImageRgbaBytes& result, const SxImageRgbaBytes& source,
                                    const SxImageRgbaBytes& orientationField, const float* angles, int angleCount,
                                    const SxStrokePassSettings& settings) = 0;
    // renderStrokePasses with image as both source and result, which it
    // may leave half drawn on failure like renderStrokePasses. This one draws
    // from a full-size copy of image; a road that draws in place overrides it.
    virtual bool renderStrokePassesInPlace(SxImageRgbaBytes& image, const SxImageRgbaBytes& orientationField,
                                           const float* angles, int angleCount,
                                           const SxStrokePassSettings& settings);
    virtual bool applySaturateContrastGamma(SxImageRgbaBytes& image, float saturation, float contrast, float gamma,
                                            const float* lumaWeights) = 0;
    virtual bool applyUnsharpMask(SxImageRgbaBytes& image, float radius, float amount) = 0;
    // R, G and B become 255 minus their value.
    virtual void invertColours(SxImageRgbaBytes& image) = 0;
    // Called after a final render: frees the working memory a road keeps for
    // the re-renders of one size (a preview's), which the next render of
    // another size would free anyway; this one keeps none.
    virtual void releaseWorkingRasters() {}
    // Called once at the end of every render, whatever happened: leaves no
    // GL context bound to the calling thread.
    virtual void finishSequence() = 0;
};

// The stroke passes one by one through operations' renderStrokePass and
// blendLighten: the first pass into result, every later one into a pass
// image lightened into result, so that a wrapper of those two sees (and may
// change) every pass.
bool renderStrokePassesOneByOne(TessarynRenderOperations& operations, SxImageRgbaBytes& result,
                                const SxImageRgbaBytes& source, const SxImageRgbaBytes& orientationField,
                                const float* angles, int angleCount, const SxStrokePassSettings& settings);
