#pragma once

#include <array>
#include <cstdint>

class SxImageRgbaBytes;
class SxImageAlphaByte;
struct SxRect;

// Levels: black and white points (0..255, clamped), a gamma (0.5 neutral; the
// exponent is (g - 0.49) x 15 + 1 above 0.5, else g + 0.5) and an amount that
// mixes the curve with the identity (1: the curve alone). A gamma or amount
// that is not finite changes nothing. Rectangles take inclusive bounds and
// are clipped to the raster; null means the whole raster.

// The 256-entry curve the levels operations apply.
std::array<uint8_t, 256> buildLevelsCurve(int black, int white, float gamma, float amount) noexcept;

// R, G, B of every pixel in the region whose alpha is not 0; alpha stays.
// Rows run in parallel.
void applyLevels(SxImageRgbaBytes& image, int black, int white, float gamma, float amount,
                 const SxRect* rect = nullptr) noexcept;
// Every value in the region other than 0; 0 stays 0.
void applyLevels(SxImageAlphaByte& mask, int black, int white, float gamma, float amount,
                 const SxRect* rect = nullptr) noexcept;

// Counts of (R + G + B) / 3 over the pixels with alpha of a 100 x 100 nearest
// copy of the image (10000 pixels when all are opaque); all 0 for an empty image.
std::array<int, 256> brightnessHistogram(const SxImageRgbaBytes& image);

// Black and white points from the histogram (the first bin from the top
// holding more than 10, plus one; the first from the bottom holding 10 or
// more, minus one), gamma (white - black) x 0.5 / 255, then applyLevels. An
// image without such bins (black at or above white) is left unchanged.
void autoLevels(SxImageRgbaBytes& image, float amount, const SxRect* rect = nullptr);

// The mask (over the area it shares with the image) becomes 255 where
// low <= (R + G + B) / 3 < high, falls off linearly over softness above high,
// and is 0 elsewhere. A softness that is not above 0 gives a hard edge.
void upperTonalMask(SxImageAlphaByte& mask, const SxImageRgbaBytes& image, int low, int high, float softness) noexcept;
