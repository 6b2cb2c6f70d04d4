#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

struct SxRect;

// The pixels a blur or mask operation works on: inclusive columns left..right
// and rows top..bottom of the area that every raster involved shares.
struct SxBlurArea
{
    int width = 0;  // shared width of all rasters
    int height = 0; // shared height of all rasters
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;

    bool isEmpty() const noexcept { return right < left || bottom < top; }

    // The whole of the shared width x height; empty when either is 0 or less.
    static SxBlurArea whole(int sharedWidth, int sharedHeight) noexcept;
    // The rectangle's bounds truncated toward zero (inclusive) and clipped to
    // the shared area; a null pointer means the whole area, a rectangle with
    // a bound that is not finite gives an empty area.
    static SxBlurArea clipped(const SxRect* rect, int sharedWidth, int sharedHeight) noexcept;
};

// A float truncated toward zero into -limit..limit; NaN gives 0. Keeps the
// conversion to int defined whatever the value.
inline int truncatedWithin(double value, int limit) noexcept
{
    if (! (value == value))
        return 0;
    return (int) std::max(-(double) limit, std::min((double) limit, value));
}

// The integer radius of a box blur, trunc(radius + 0.5) in single precision,
// held below a billion so that sizes derived from it stay defined.
inline int roundedBlurRadius(float radius) noexcept
{
    return truncatedWithin((double) (radius + 0.5f), 1000000000);
}

// True for a radius, amount or length that takes part in a blur at all: a
// finite value, not NaN and not infinite.
inline bool isUsableSetting(double value) noexcept { return std::isfinite(value); }

// sum / count truncated, for non-negative sums that fit 53 bits: through a
// reciprocal with one correction, which is far cheaper than an integer
// division.
inline int64_t dividedTruncated(int64_t sum, int64_t count, double reciprocal) noexcept
{
    int64_t q = (int64_t) ((double) sum * reciprocal);
    if ((q + 1) * count <= sum)
        ++q;
    else if (q * count > sum)
        --q;
    return q;
}
