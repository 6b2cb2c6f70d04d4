#pragma once

#include <cmath>

// How the software rasteriser filters a byte texture, which the CPU kernels
// copy where the look depends on it: a fraction between two pixels becomes a
// weight of 8 fractional bits, and each mix of two bytes is rounded to a byte.

inline int sxFixedPointWeight(float fraction) { return (int) std::lround(fraction * 256.0f); }

// first + (second - first) x weight / 256, rounded; weight 0 .. 256.
inline int sxMixBytes(int first, int second, int weight) { return first + (((second - first) * weight + 128) >> 8); }
