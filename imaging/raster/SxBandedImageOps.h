#pragma once

#include "core/SxResampling.h"

class SxImageRgbaBytes;

// The whole-image scaling and Gaussian sharpening of core, in bands of rows
// on OpenCV's threads: every pixel comes out as the whole-image call makes it.

// The whole of source drawn scaled over the whole of destination
// (SxImageRgbaBytes::drawScaled with the images' own rectangles and mode).
// False, destination unchanged, when a raster has no pixels.
bool drawScaledInBands(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, SxRgbaResample mode);

// gaussianBlurRgba of image into itself. False, image unchanged, when the
// settings are refused or memory runs out.
bool gaussianBlurRgbaInBands(SxImageRgbaBytes& image, double radius, double amount);
