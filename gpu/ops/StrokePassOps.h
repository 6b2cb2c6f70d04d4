#pragma once

#include "imaging/effect/SxStrokePassPlan.h"

#include <juce_core/juce_core.h>

class SxImageRgbaBytes;

// One directional stroke pass over source, written into destination: per
// tile, smoothing along the orientation field (the matching part of the
// field, used at its own resolution), motion blur along motionAngle
// (radians), an unsharp mask on the colours, and an unsharp mask on the
// lightness alone in Lab space. Tiles overlap by 2.1 x the largest of the
// lengths and radii, so a tiled run equals a one-tile run. The caller holds
// gpuRenderLock.
//
// True on success, also for images of size 0. False, with destination
// untouched, when source and destination differ in size or are the same
// raster, the field has no pixels, a setting is not finite (or a length,
// radius or docScale is out of range), or anything fails on the GPU.
bool renderStrokePassGpu(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                         const SxImageRgbaBytes& orientationField, float motionAngle,
                         const SxStrokePassSettings& settings);

// The passes of several motion angles over the same source, merged by
// lighten (per colour channel the larger value, as blendLightenGpu at
// strength 1 merges each pass into the ones before): the result equals one
// renderStrokePassGpu per angle with the later ones lightened into the first.
// Per tile the source is uploaded once, every pass's chain and the merge stay
// on the GPU, and only the merge is read back. Same refusals as
// renderStrokePassGpu, and also false for no angles. Each tile is written
// straight into destination, so a GPU failure after the first tile leaves it
// partly drawn: the caller drops it (a refusal still leaves it untouched).
bool renderStrokePassesGpu(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                           const SxImageRgbaBytes& orientationField, const float* motionAngles, int angleCount,
                           const SxStrokePassSettings& settings);
