#pragma once

#include "core/SxGeometry.h"

#include <cstdint>

class SxImageRgbaBytes;

// Multi-pass smoothing along the edge directions of a structure-tensor image
// (the byte codes of the structure-tensor chain) of any size, laid over the
// image by the scale E = min(tensor width / image width, tensor height /
// image height). The caller holds gpuRenderLock. True on success, also for a
// size of 0; false for values that are not finite, a negative scale, a step
// count beyond the GL texture limit, an empty tensor image or any GPU
// failure, with the image untouched.

struct SxTensorGuidedPlan
{
    float tensorScale = 0.0f;   // E
    int margin = 0;             // max(trunc(length x scale), passes x reach)
    int side = 0;               // image tile side; 0 when nothing fits
    int tensorSide = 0;         // trunc(side x E), at least 1
    int tensorMargin = 0;       // max(trunc(length x scale x E), the image margin x E, rounded up)
};

bool planTensorGuidedPasses(int width, int height, int tensorWidth, int tensorHeight, float length, float scale,
                            uint32_t passes, int glTextureLimit, SxTensorGuidedPlan& plan);

// The tensor tile of cell (column, row): its read rectangle on the tensor
// image with the plan's tensor side and margin, grown where needed to cover
// the image tile's read rectangle times E plus a pixel (the truncated tensor
// side drifts from the image cells by up to a pixel per cell).
SxRect tensorTileRect(const SxTensorGuidedPlan& plan, int tensorWidth, int tensorHeight, int column, int row,
                      const SxRect& imageReadRect);

bool applyTensorGuidedPassesGpu(SxImageRgbaBytes& image, const SxImageRgbaBytes& tensorImage, float length,
                                float sigma, float scale, float seed, uint32_t passes);
// Why it refuses its arguments before any GPU work; empty when it takes them.
juce::String tensorGuidedPassesRefusal(const SxImageRgbaBytes& image, const SxImageRgbaBytes& tensorImage, float length,
                                       float sigma, float scale, float seed, uint32_t passes);
