#pragma once

#include <cstdint>
#include <memory>

class SxImageRgbaBytes;

// Blurs source into destination with a Gaussian of the radius, then combines:
// destination = source + amount x (source - blur), clamped to 0..255. Amount
// 0 leaves the source, a positive amount sharpens, -1 gives the plain blur.
// Radii below 10 use a sampled kernel, larger ones three box passes. All four
// bytes of a pixel are filtered alike. Destination and source may be the
// same raster. False (destination unchanged) when the sizes differ, a raster
// has no pixels, radius or amount is not finite, or memory runs out.
bool gaussianBlurRgba(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, double radius, double amount);

// A symmetric kernel of odd length 2r + 1 summing to 1 for the radius (the
// standard deviation used is |radius| + 1); returns the length, at least 1.
// Non-finite radii give the one-tap kernel; very large ones are capped.
int makeGaussianKernel(double radius, std::unique_ptr<double[]>& kernel);

// Convolves one line of pixelCount pixels of bytesPerPixel interleaved 8-bit
// channels. Near the ends (and on lines shorter than the kernel) only the
// weights that fall on the line are used, renormalised by their sum.
void convolveLine(const double* kernel, int kernelLength, const uint8_t* source, uint8_t* destination, int pixelCount,
                  int bytesPerPixel) noexcept;

// The box width used from radius 10 up: trunc(radius x 3 x sqrt(2 pi) / 4 + 0.5).
int gaussianBoxSize(double radius) noexcept;

// How many pixels on either side of it, along either axis, gaussianBlurRgba
// reads for one output pixel: the kernel's reach, or the three boxes'.
int gaussianBlurReach(double radius);
