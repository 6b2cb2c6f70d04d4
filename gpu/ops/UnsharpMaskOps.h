#pragma once

#include "imaging/blur/SxUnsharpMaskSettings.h"

#include <juce_core/juce_core.h>

class SxImageRgbaBytes;

// In-place GPU sharpening of a whole raster, run tile by tile with a margin
// of 2 x radius (tiles of at most 2000 and 95 % of the GL limit, margins
// included). The caller holds gpuRenderLock; the operation makes the shared
// context current itself.
//
// True on success, also for an image of width or height 0. False for a
// radius or amount that is not finite (or a negative radius) and for any GPU
// failure; the image is then byte-identical to what it was.
bool applyUnsharpMaskGpu(SxImageRgbaBytes& image, float radius, float amount);

// Sharpens in Lab space: each tile goes to Lab, its L, a and b channels are
// sharpened with their own amounts (the channel unsharp mask's red, green and
// blue intensities), and it comes back to RGB; alpha is kept. Tiles overlap by
// 2 x radius, as the colour form's do, so tiled results equal one tile's.
// True and false as applyUnsharpMaskGpu; any amount that is not finite is
// refused.
bool applyUnsharpMaskChannelGpu(SxImageRgbaBytes& image, float radius, float amountL, float amountA, float amountB);
