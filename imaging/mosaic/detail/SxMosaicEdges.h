#pragma once

#include "core/SxImageAlphaByte.h"

#include <array>

class SxImageRgbaBytes;

// The edge maps the mosaic steers its tiles by: a horizontal and a vertical
// Gaussian derivative (each a byte around 128, 128 meaning flat) and the edge
// magnitude, all the size of the image.

constexpr int mosaicKernelRadius = 3;
constexpr int mosaicKernelTaps = 2 * mosaicKernelRadius + 1;
constexpr uint8_t mosaicFlatDerivative = 128;
// The magnitude written on the border rows and columns.
constexpr uint8_t mosaicBorderMagnitude = 5;

// Integer taps from offset -3 to 3 (index offset + 3).
using MosaicKernel = std::array<int, mosaicKernelTaps>;

enum class MosaicDerivativeDirection
{
    horizontal = 0,
    vertical = 1,
};

struct MosaicEdgeMaps
{
    MosaicEdgeMaps(int width, int height);

    SxImageAlphaByte horizontal;
    SxImageAlphaByte vertical;
    SxImageAlphaByte magnitude;
};

// G[0] = 255, G[+-i] = trunc(exp(-i^2 / (2 sigma^2)) x 255).
MosaicKernel buildGaussianKernel(float sigma);
// D[0] = 0, D[i] = trunc(exp(-i^2 / (2 sigma^2)) x i / sigma^2 x 255), D[-i] = -D[i].
MosaicKernel buildGaussianDerivativeKernel(float sigma);

// Separable derivative of all four channels into destination: the Gaussian
// across the direction, then the derivative along it. Each pass divides by
// its kernel's weight (the Gaussian's sum, twice the sum of the derivative's
// positive taps) and takes the edge pixel for taps outside the image; the
// derivative pass adds 128, and both clamp to 0..255. Only the overlap of the
// two images is read and written. A sigma that is not finite or not positive,
// or so small that every derivative tap is 0, is refused (false, nothing
// written).
bool gaussianDerivative(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination,
                        MosaicDerivativeDirection direction, float sigma);

// Each pixel's byte farthest from 128 (the first in memory order of equal
// ones) into the mask, over the overlap of the two.
void strongestChannelToMask(const SxImageRgbaBytes& image, SxImageAlphaByte& mask);

// The three maps of the image (resized to it): trunc(sqrt((h - 128)^2 +
// (v - 128)^2)) inside and 5 on the border. False when sigma is refused.
bool findMosaicEdges(const SxImageRgbaBytes& image, MosaicEdgeMaps& edges, float sigma);
