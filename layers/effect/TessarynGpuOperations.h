#pragma once

class SxImageRgbaBytes;

// The raster operations the product effect's render calls, in one small
// interface so that a caller can watch or wrap them. The base class runs the
// real tiled GPU operations (and the CPU colour inversion); every GPU
// operation answers false when it failed, leaving its image as it was (but
// see renderStrokePasses).
//
// The stroke passes have two roads with the same result. The base class runs
// them one by one through renderStrokePass and blendLighten, so a wrapper of
// those sees (and may change) every pass; the instance real() answers runs
// all passes of a tile in one GPU operation, without reading each pass back.
//
// The caller holds gpuRenderLock for the whole sequence.
class TessarynGpuOperations
{
public:
    virtual ~TessarynGpuOperations() = default;

    // The process-wide instance that runs the real operations.
    static TessarynGpuOperations& real();

    virtual bool computeStructureTensorAngles(SxImageRgbaBytes& image, float preBlurRadius, float tensorBlur,
                                              bool fullSize);
    virtual bool applyUnsharpMaskChannel(SxImageRgbaBytes& image, float radius, float amountL, float amountA,
                                         float amountB);
    virtual bool renderStrokePass(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                                  const SxImageRgbaBytes& orientationField, float smooth, float length, float angle,
                                  float sharpRadius, float sharpAmount, float lightRadius, float lightAmount,
                                  float scale);
    virtual bool blendLighten(SxImageRgbaBytes& base, const SxImageRgbaBytes& top, float strength);
    // One pass per angle, each from source, merged by lighten into result
    // (which must not be source). The base class: the first pass into result,
    // every later one into a pass image lightened into result. Unlike the
    // other operations, a failure part way may leave result half drawn (no
    // full-size scratch copy keeps it): the caller drops it.
    virtual bool renderStrokePasses(SxImageRgbaBytes& result, const SxImageRgbaBytes& source,
                                    const SxImageRgbaBytes& orientationField, float smooth, float length,
                                    const float* angles, int angleCount, float sharpRadius, float sharpAmount,
                                    float lightRadius, float lightAmount, float scale);
    virtual bool applySaturateContrastGamma(SxImageRgbaBytes& image, float saturation, float contrast, float gamma,
                                            const float* lumaWeights);
    virtual bool applyUnsharpMask(SxImageRgbaBytes& image, float radius, float amount);
    // R, G and B become 255 minus their value (on the CPU).
    virtual void invertColours(SxImageRgbaBytes& image);
};
