#pragma once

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
