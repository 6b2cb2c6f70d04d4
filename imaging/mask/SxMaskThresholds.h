#pragma once

#include <cstdint>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Mask fades and thresholds. Each works over the area its rasters share;
// bytes outside it keep their values. Source and destination may be the
// same raster. Amounts, radii and controls that are not finite change nothing.

// Every value becomes trunc(v x (1 - amount)), clamped to 0..255.
void fade(SxImageAlphaByte& mask, float amount) noexcept;

// destination = min(1, source / blurred source) x 255, truncated, with the
// blur blurAlphaSmooth at the radius; where the blur is 0 a positive source
// gives 255 and a zero one 0. Then levels with black 120, white 255 and gamma
// gamma x 0.5 - 0.1.
void divideByBlur(SxImageAlphaByte& destination, const SxImageAlphaByte& source, float radius, float gamma);
// The same; the third value is not used.
void divideByBlurTo(SxImageAlphaByte& destination, const SxImageAlphaByte& source, float radius, float unused,
                    float gamma);

// destination = 0 where source < (its blurAlphaSmooth at the radius) - k,
// else 255, with k = (1 - clamp(tolerance, 0, 1)) x 12.75: with a tolerance
// of 1 only pixels strictly darker than their surroundings turn black.
void thresholdAgainstLocalMean(SxImageAlphaByte& destination, const SxImageAlphaByte& source, float radius,
                               float tolerance);
// The same on the luminance 0.218 R + 0.718 G + 0.064 B of the image and of
// its blurRgbaSmooth copy; destination R = G = B = 0 or 255, alpha the source's.
void thresholdAgainstLocalMeanRgba(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float radius,
                                   float tolerance);

// Values in low .. high - 1 become value, all others 255 - value.
void thresholdBand(SxImageAlphaByte& mask, int low, int high, uint8_t value) noexcept;

// With s = clamp(1 - v / (b - a), 0, 1), v becomes trunc((r - 0.5) x 3 +
// (1 - (1 - s)^2) x 255) clamped to 0..255, r a fresh systemRandomFloat per
// pixel: 0 maps to about 255 and b - a or more to about 0. For b <= a the
// limit b - a -> 0+ holds: 0 maps to about 255, every other value to about 0.
// It draws from the process-wide generator: it must not run beside other
// users of that generator.
void falloffWithNoise(SxImageAlphaByte& mask, float a, float b);
