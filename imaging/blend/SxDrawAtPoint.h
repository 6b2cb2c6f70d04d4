#pragma once

#include <cstdint>

class SxImageAlphaByte;
class SxImageRgbaBytes;
struct SxPoint;

// Drawing an image, or a colour through a mask, scaled to width x height with
// its top-left corner at a point, onto an image with the straight-alpha
// "over" rule. The drawn rectangle is clipped to the image. Sizes of 0 or
// below, or too large to resize to, and non-finite points draw nothing and
// return false.

bool drawImageAt(SxImageRgbaBytes& destination, const SxImageRgbaBytes& image, int width, int height,
                 const SxPoint& topLeft);
// Coverage trunc(colour alpha / 255 x mask byte); full coverage writes the
// colour with alpha 255.
bool drawColourThroughMaskAt(SxImageRgbaBytes& destination, const SxImageAlphaByte& mask, uint32_t colour, int width,
                             int height, const SxPoint& topLeft);
