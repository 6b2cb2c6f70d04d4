#pragma once

#include <cstdint>

// destination[x] = (weights[0] * taps[n][x] + the sum over k = 1..n of
// weights[k] * (taps[n - k][x] + taps[n + k][x])) / total, truncated, for x
// in 0..count - 1; taps holds 2n + 1 line pointers, n = halfWidth. Exact as
// long as total * 255 stays below 2^24 (symmetricTapSumFits).
void symmetricTapSum(uint8_t* destination, const uint8_t* const* taps, const int32_t* weights, int halfWidth,
                     int count, int32_t total);

// Whether symmetricTapSum is exact for kernels of this total weight.
inline bool symmetricTapSumFits(int64_t total) noexcept { return total > 0 && total * 255 < (int64_t) 1 << 24; }
