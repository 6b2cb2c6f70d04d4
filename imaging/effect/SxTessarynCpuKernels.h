#pragma once

#include "imaging/effect/SxStrokePassSettings.h"

class SxImageRgbaBytes;

// The product effect's raster operations on the CPU, with the arguments, the
// refusals and the results of their GPU forms (gpu/ops/StructureTensorAngles.h,
// UnsharpMaskOps.h, StrokePassOps.h, BlendOps.h, ColourOps.h): the same
// per-pixel arithmetic in single-precision floats, bilinear reads at texel
// centres clamped to the edge, and 8-bit storage between the stages where the
// GPU stores 8 bits. They take no GL lock and need no GL context; the work is
// split into bands on OpenCV's thread pool (see setTessarynCpuThreads).
//
// Each answers true on success, also for an image of width or height 0. A
// setting or an argument its GPU form refuses answers false with the image
// (or destination) unchanged, and the GPU form's reason is stated through
// sxSetOperationError (core/SxOperationError.h). False also when a working
// raster cannot be had, again with the image unchanged (but see
// renderStrokePassesCpu and the unsharp masks).

// The orientation image of the structure-tensor chain (encoding in
// imaging/effect/SxOrientationEncoding.h): unless fullSize, at the working size of
// planStructureTensorAngles, from a bilinearly resampled copy.
bool computeStructureTensorAnglesCpu(SxImageRgbaBytes& image, float preBlurRadius, float tensorBlur, bool fullSize);

// The same orientation image of source made into field (which may be
// source), so that no full-size copy of source is made unless fullSize asks
// for a field of its size. Refused as that form refuses source; after a
// refusal or a failure field is unchanged.
bool computeOrientationFieldCpu(SxImageRgbaBytes& field, const SxImageRgbaBytes& source, float preBlurRadius,
                                float tensorBlur, bool fullSize);

// The Lab-space unsharp mask: L, a and b sharpened with their own amounts,
// alpha kept. Like applyUnsharpMaskCpu it works in place, in bands of rows
// on a tall image, so that no full-size working copy is made: a working
// raster that cannot be had part way leaves such an image partly sharpened,
// and the caller drops it.
bool applyUnsharpMaskChannelCpu(SxImageRgbaBytes& image, float radius, float amountL, float amountA, float amountB);

// One directional stroke pass of source into destination: smoothing along the
// orientation field (stretched over the image), motion blur along motionAngle,
// the colour unsharp mask and the lightness unsharp mask in Lab space.
bool renderStrokePassCpu(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                         const SxImageRgbaBytes& orientationField, float motionAngle,
                         const SxStrokePassSettings& settings);

// One pass per angle from source, merged by lighten into destination (the
// larger value per colour channel). Same refusals as the GPU form; after a
// refusal destination is untouched, but a raster that cannot be had part way
// leaves it partly drawn: the caller drops it.
bool renderStrokePassesCpu(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                           const SxImageRgbaBytes& orientationField, const float* motionAngles, int angleCount,
                           const SxStrokePassSettings& settings);

// The same with image as both source and destination, drawn in place band
// by band: beside image only a band's rows are held. A raster that cannot be
// had part way leaves image partly drawn: the caller drops it.
bool renderStrokePassesInPlaceCpu(SxImageRgbaBytes& image, const SxImageRgbaBytes& orientationField,
                                  const float* motionAngles, int angleCount, const SxStrokePassSettings& settings);

// Per colour channel the larger of base and top x strength, with the top's
// alpha; a top of another size is stretched over the base.
bool blendLightenCpu(SxImageRgbaBytes& base, const SxImageRgbaBytes& top, float strength);

// Saturation, contrast + 1 and gamma + 1; lumaWeights[1..3] weight red, green
// and blue for the grey.
bool applySaturateContrastGammaCpu(SxImageRgbaBytes& image, float saturation, float contrast, float gamma,
                                   const float* lumaWeights);

// The colour unsharp mask: colour + (colour - blurred) x amount, clamped,
// alpha kept. In bands on a tall image (see applyUnsharpMaskChannelCpu).
bool applyUnsharpMaskCpu(SxImageRgbaBytes& image, float radius, float amount);

// Bounds the threads the kernels split their bands over to count: OpenCV's
// pool, so for the whole process. A count below 1 leaves OpenCV's own count.
// The caller chooses it before the first kernel runs (the effect's CPU road
// from TESSARYN_THREADS, layers/effect/TessarynCpuOperations.h).
void setTessarynCpuThreads(int count);

// Test hook: with rows of at least 1, the stroke passes and the unsharp masks
// work in bands of that many rows (the last one shorter) on every image,
// however small; 0 gives back the bands chosen by image height and reach.
void setCpuBandRowsOverride(int rows) noexcept;

// The stroke passes and the whole-image unsharp masks keep their band
// rasters from call to call while the image size holds, so that the
// re-renders of a preview reuse memory they have touched; a call for another
// size frees them. This frees them now.
void releaseTessarynCpuWorkingRasters();

// Test hook: how many sets of band rasters are kept for the next call.
int keptTessarynCpuWorkingRasterSets();
