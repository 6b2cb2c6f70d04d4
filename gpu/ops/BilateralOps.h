#pragma once

#include <juce_core/juce_core.h>

class SxImageRgbaBytes;

// In-place edge-preserving smoothing of a whole raster on the GPU, tile by
// tile. The caller holds gpuRenderLock; each operation makes the shared
// context current itself.
//
// Each returns true on success, also for an image of width or height 0
// (nothing to do). False for a radius that is negative or not finite, a range
// sigma whose mapping (x 0.09 + 0.005) is not above 0, a blur multiply that
// is not finite, a margin that does not fit the GL texture limit, and any GPU
// failure; the image is then byte-identical to what it was.

enum class SxBilateralForm
{
    twoStage,     // GPUImageBilateralFilter
    singlePass,   // GPUImageSinglePassBilateralFilter
    edge          // GPUImageBilateralEdgeFilter
};

// How a bilateral operation sets up its filter and tiles the image.
struct SxBilateralPlan
{
    float radius = 0.0f;         // what the filter's setRadius receives
    float blurMultiply = 1.0f;   // what its setBlurMultiply receives
    int passes = 1;              // the single-pass forms' passCount (1 for the two-stage form)
    int margin = 0;              // covers every pass's reach
    int side = 0;                // tile side, margin excluded
};

// The plan for the settings, the GL texture limit and the machine's logical
// CPU count. Tiles are at most 1000 (768 for the two-stage form below 2 CPUs)
// and shrink until they fit the limit with both margins. The margin is the
// larger of the classic one (the radius' integer part for the two-stage form,
// 2 x radius for the single-pass form, 2 x radius x blurMultiply for the edge
// form) and the filter's reach over all passes. False for refused settings or
// when no tile fits.
bool planBilateralFilter(SxBilateralForm form, float radius, float blurMultiply, int passes, int glTextureLimit,
                         int cpuCount, SxBilateralPlan& plan);

// Why the form's operation refuses the settings (the refusals above, before
// the GL limit); empty when it takes them.
juce::String bilateralSettingsRefusal(SxBilateralForm form, float radius, float rangeSigma, float blurMultiply,
                                      int passes);

// The separable two-stage filter. A blurMultiply below 1 shrinks the radius
// (radius x blurMultiply) instead of the sample spacing, which stays at least 1.
bool bilateralFilterGpu(SxImageRgbaBytes& image, float radius, float rangeSigma, float blurMultiply);

// The two-dimensional filter over `passes` passes (fewer than 1 run one).
bool bilateralFilterSinglePassGpu(SxImageRgbaBytes& image, float radius, float rangeSigma, float blurMultiply,
                                  int passes);

// The edge filter (range on alpha, darkening only) over `passes` passes.
bool bilateralEdgeFilterGpu(SxImageRgbaBytes& image, float radius, float rangeSigma, float blurMultiply,
                            int passes);
