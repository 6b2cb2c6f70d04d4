#pragma once

#include "imaging/tone/SxColourAdjustmentChecks.h"

#include <juce_core/juce_core.h>

class SxImageRgbaBytes;

// Whole-image colour adjustments on the GPU, in place and tile by tile (per
// pixel, so without margins). The caller holds gpuRenderLock; each operation
// makes the shared context current itself.
//
// Each returns true on success, also for an image of width or height 0, and
// false for a setting that is not finite or any GPU failure; the image is then
// byte-identical to what it was.

// Saturation, contrast + 1 and gamma + 1 in one pass; entries 1 to 3 of the
// four lumaWeights weight red, green and blue for the grey (entry 0 is not
// read). Tiles of min(2000, GL limit). A null lumaWeights is refused.
bool applySaturateContrastGammaGpu(SxImageRgbaBytes& image, float saturation, float contrast, float gamma,
                                   const float* lumaWeights);

// What applyLocalContrastGpu does for an image and a radius.
struct SxLocalContrastPlan
{
    int referenceWidth = 0;   // an eighth of the image, at least 1
    int referenceHeight = 0;
    float blurRadius = 0.0f;  // radius x 0.125 x 2.5, at the reference's size
};

// False for a size below 1 or a radius that is not finite or negative.
bool planLocalContrast(int width, int height, float radius, SxLocalContrastPlan& plan);

// Pushes every pixel away from a blurred eighth-size copy of the image by the
// intensity. Tiles of at most 2000 and 95 % of the GL limit (1000 below 2
// logical CPUs); each tile reads the matching part of the reference.
bool applyLocalContrastGpu(SxImageRgbaBytes& image, float radius, float intensity);
// Why it refuses the settings for the image; empty when it takes them.
juce::String localContrastRefusal(const SxImageRgbaBytes& image, float radius, float intensity);
