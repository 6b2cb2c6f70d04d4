#pragma once

#include <juce_core/juce_core.h>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// In-place smoothing of a raster along an orientation field (the orientation
// image of the structure-tensor angles operation), tile by tile. The field may
// have any size: it is cut with the image's tile grid scaled by the width
// ratio for columns and the height ratio for rows, and each field tile is
// stretched over its image tile. The caller holds gpuRenderLock; each
// operation makes the shared context current itself.
//
// Each returns true on success, also for an image of width or height 0.
// False for a field without pixels, a setting that is not finite, a length
// beyond the GL texture limit, a margin that does not fit it, and any GPU
// failure; the image is then byte-identical to what it was.

// How a guided smoothing tiles the image and its field.
struct SxGuidedSmoothingPlan
{
    int imageMargin = 0;
    int side = 0;             // image tile side, margins excluded
    float fieldScaleX = 0.0f; // field width / image width
    float fieldScaleY = 0.0f; // field height / image height
    int fieldMarginX = 0;
    int fieldMarginY = 0;
    int fieldSideX = 0;       // trunc(side x fieldScaleX)
    int fieldSideY = 0;
};

// The plan for the image and field sizes, the smoothing length (below 1
// counted as 1), the document scale, the number of passes and the GL texture
// limit. The image margin is the larger of 2 x length x docScale and the
// reach of all passes, passes x length x docScale x stepScale (stepScale: the
// length of one step in image pixels per docScale, 1 for filters that step in
// image texels). The side is at most 2000 and 95 % of the limit, shrunk until
// the image and field tiles with their margins fit. False when nothing fits
// or a size is below 1.
bool planGuidedSmoothing(int imageWidth, int imageHeight, int fieldWidth, int fieldHeight, float smoothLength,
                         float docScale, int passes, float stepScale, int glTextureLimit, SxGuidedSmoothingPlan& plan);

// Line-integral smoothing (GPUImageAnisotropicSmooth) over `passes` passes.
bool applyAnisotropicSmoothGpu(SxImageRgbaBytes& image, const SxImageRgbaBytes& orientationField,
                               float smoothLength, float docScale, int passes);

// Flow smoothing (GPUImageEdgeFlow) over `passes` passes.
bool applyEdgeFlowGpu(SxImageRgbaBytes& image, const SxImageRgbaBytes& orientationField, float smoothLength,
                      int passes, float docScale);

// Flow smoothing held back at the edges of an edge mask (image coordinates;
// where it does not reach it counts as 0), GPUImageEdgeFlowEdgeAware.
bool applyEdgeFlowEdgeAwareGpu(SxImageRgbaBytes& image, const SxImageRgbaBytes& orientationField,
                               const SxImageAlphaByte& edgeMask, float smoothLength, float sigma, float docScale,
                               int passes);

// Why each refuses its settings before any GPU work (a field without pixels,
// a length or scale that is not finite or beyond any image's reach; for the
// edge-aware form also a sigma that is not finite or an empty edge mask);
// empty when it takes them.
juce::String anisotropicSmoothRefusal(const SxImageRgbaBytes& orientationField, float smoothLength, float docScale,
                                      int passes);
juce::String edgeFlowRefusal(const SxImageRgbaBytes& orientationField, float smoothLength, int passes, float docScale);
juce::String edgeFlowEdgeAwareRefusal(const SxImageRgbaBytes& orientationField, const SxImageAlphaByte& edgeMask,
                                      float smoothLength, float sigma, float docScale, int passes);

// Makes the shared context current and releases it again: the first call in
// a process creates the context. False when it cannot be made current.
bool primeSharedGLContext();
