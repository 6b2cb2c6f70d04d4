#pragma once

#include "imaging/blend/SxBlendRefusals.h"

#include <juce_core/juce_core.h>

class SxImageRgbaBytes;
class SxImageAlphaByte;

// Blends of a top image into a base image on the GPU, tile by tile (no
// margins: the blends work per pixel), written into the base. The caller
// holds gpuRenderLock; each operation makes the shared context current itself.
// Every texture stays within the GL texture limit.
//
// Each returns true on success, also for a base of width or height 0 (nothing
// to do). False for a top without pixels, a strength that is not finite, or
// any GPU failure; base is then byte-identical to what it was.

// Per colour channel the larger of base and top x strength, with the top's
// alpha (see GPUImageLightenMode). A top of another size is stretched over
// the base: by the GPU in one tile, resampled bilinearly to the base's size
// first when the base needs tiles. Tiles of at most 2000 and 95 % of the limit.
bool blendLightenGpu(SxImageRgbaBytes& base, const SxImageRgbaBytes& top, float strength);

// mix(base, top, 1 - mask x strength); the mask is addressed in base
// coordinates and counts as 0 where it does not reach, in one tile and in
// several alike. The top is stretched over the base. False also for a mask
// without pixels.
bool blendWithMaskGpu(SxImageRgbaBytes& base, const SxImageRgbaBytes& top, const SxImageAlphaByte& mask,
                      float strength);

// Overlay with the top stretched over the base (each tile reads the
// proportional part of the top).
bool blendOverlayGpu(SxImageRgbaBytes& base, const SxImageRgbaBytes& top, float strength);

// Overlay-multiply with tiles as large as the GL limit; when the base needs
// tiles, a top of another size is resampled to the base's size first, and
// each tile reads the top at the tile's own position.
bool blendOverlayMultiplyGpu(SxImageRgbaBytes& base, const SxImageRgbaBytes& top, float strength);

// Vivid light / colour burn with tiles of 4000 (2000 below 2 logical CPUs),
// capped at the GL limit; each tile reads the top at the tile's own position,
// clamped to the top.
bool blendVividLightColorBurnGpu(SxImageRgbaBytes& base, const SxImageRgbaBytes& top, float strength);
