#pragma once

#include <cstdint>

class SxImageRgbaBytes;
class SxImageAlphaByte;

// Oil-paint filters: each pixel's colour becomes a popularity-weighted mean
// of the colours in its window, grouped by luminance (0.2126 R + 0.7152 G +
// 0.0722 B, truncated). Alpha stays. Sizes that are negative or not finite
// change nothing.

// Pixels and per-channel sums of one window, by luminance bin.
struct SxLuminanceHistogram
{
    int32_t counts[256];
    int32_t sums[3][256]; // R, G, B
};

// Writes channels 1 .. channelCount - 1 (R, G, B for 4) of the pixel: the mean
// colour of every bin weighted by (count / largest count)^exponent. Channel 0
// stays. Windows without pixels give 0.
void weightedHistogramColour(const SxLuminanceHistogram& histogram, float exponent, uint8_t* pixel,
                             int channelCount = 4) noexcept;

// Round window of radius trunc(size) / 2, in place. Rows run in parallel.
void oilPaintRgba(SxImageRgbaBytes& image, float size);

// Window shaped by the kernel mask scaled to (trunc(size) + 1) squared: a
// pixel takes part where the scaled mask is 128 or more. In place, on the
// caller's thread.
void weightedMaskFilterInPlace(SxImageRgbaBytes& image, const SxImageAlphaByte& kernel, float size);

// Two parts when the machine has more than one CPU, else one.
int weightedMaskDefaultParts() noexcept;

// The same filter with the top half of the rows on a WeightedMaskThread
// while the caller does the bottom half, when parts is 2 or more; the result
// equals the one-part filter. A window reaching half the height or more runs
// in one part.
void weightedMaskFilter(SxImageRgbaBytes& image, const SxImageAlphaByte& kernel, float size,
                        int parts = weightedMaskDefaultParts());
