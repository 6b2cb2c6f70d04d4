#pragma once

#include "gpu/filters/StrokeShaderTexts.h"

#include <juce_core/juce_core.h>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// In-place GPU blurs of a whole raster, run tile by tile (tiles of at most
// 2000 and 95 % of the GL limit, margins included; smaller tiles on machines
// with fewer than 2 logical CPUs). The caller holds gpuRenderLock; each
// operation makes the shared context current itself.
//
// Each returns true on success, also for an image of width or height 0
// (nothing to do). False for settings that are not finite or out of range and
// for any GPU failure; the image is then byte-identical to what it was.

// The Gaussian-like blur (2 runs), alpha-weighted on request. The margin is
// 2 x radius, so tiled results equal the one-tile result.
bool gaussianBlurGpu(SxImageRgbaBytes& image, float radius, bool alphaWeighted);
// The same blur of a mask, in place, as of a grey image of the same values;
// false (mask unchanged) on failure.
bool gaussianBlurGpu(SxImageAlphaByte& mask, float radius, bool alphaWeighted);

// One box blur of `iterations` runs with taps spaced blurSpread texels apart.
// The blur size is boxSize x blurSpread when boxSize is below 1, else boxSize.
// The margin covers every run's reach, blur size x spread x runs.
bool boxBlurGpu(SxImageRgbaBytes& image, float boxSize, float blurSpread, int iterations);

// One run of the motion blur with the tap weights over motionLength pixels
// along motionAngle (radians, x right, y down). Margin 2 x motionLength;
// tiles of at most 2000 and 95 % of the limit (1000 below 2 logical CPUs).
bool motionBlurGpu(SxImageRgbaBytes& image, float motionLength, float motionAngle, GpuMotionBlurWeights weights);

// Why each blur refuses its settings; empty when it takes them.
juce::String gaussianBlurRefusal(float radius);
juce::String maskGaussianBlurRefusal(float radius);
juce::String boxBlurRefusal(float boxSize, float blurSpread, int iterations);
// The motion blur's check sits beside its CPU form (motionBlurRefusal); the
// GPU form adds the longest reach its tiles hold.
juce::String motionBlurGpuRefusal(float motionLength, float motionAngle);

// The blur size boxBlurGpu uses for its settings.
float boxBlurSizeFor(float boxSize, float blurSpread);
// The tile margin boxBlurGpu uses for its settings.
int boxBlurMarginFor(float boxSize, float blurSpread, int iterations);
