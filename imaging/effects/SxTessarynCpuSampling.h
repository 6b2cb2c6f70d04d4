#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// How the software rasteriser filters a byte texture, which the CPU kernels
// copy where the look depends on it: a fraction between two pixels becomes a
// weight of 8 fractional bits, and each mix of two bytes is rounded to a byte.

// A fraction of 0..1 as a weight of 0..256.
inline int sxFixedPointWeight(float fraction) { return (int) (fraction * 256.0f + 0.5f); }

// The largest whole number not above x, for positions within the int range.
inline int sxFloorToInt(float x)
{
    const int truncated = (int) x;
    return x < (float) truncated ? truncated - 1 : truncated;
}

// first + (second - first) x weight / 256, rounded; weight 0 .. 256.
inline int sxMixBytes(int first, int second, int weight) { return first + (((second - first) * weight + 128) >> 8); }

// What a texture read hands the shader: the software rasteriser reads byte
// textures at half precision, the byte's value / 255 cut (towards zero) to a
// half float's 11 significant bits. The table is of every byte.
const float* sxTexelValues();
inline float sxTexelValue(int byte) { return sxTexelValues()[byte]; }

// A float rounded to the nearest half float (ties to even), as the
// rasteriser rounds arithmetic the shader does on texture values before
// they meet a highp variable. Finite values within the half range.
inline float sxRoundToHalf(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const uint32_t magnitude = bits & 0x7fffffffu;
    if (magnitude < 0x38800000u) // below the smallest normal half: steps of 2^-24
        return std::nearbyint(value * 16777216.0f) * (1.0f / 16777216.0f);
    bits += 0x0fffu + ((bits >> 13) & 1u);
    bits &= 0xffffe000u;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A colour of 0..1 stored into a byte texture: times 255, rounded to the
// nearest (ties to even) and clamped.
inline uint8_t sxStoredByte(float value)
{
    const float level = std::nearbyint(value * 255.0f);
    return (uint8_t) (level > 0.0f ? (level < 255.0f ? level : 255.0f) : 0.0f);
}

// Row loops the compiler vectorises, also built for AVX2 where the machine
// has it (picked once at load time).
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && ! defined(__SANITIZE_ADDRESS__)
#define SX_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define SX_VECTOR_CLONES
#endif

// sums[i] += the texel value of one bilinear read plus that of another, for
// count bytes: each read mixes upper[i] with upper[i + 4] by wx, lower[i]
// with lower[i + 4] by wx, then the two by wy (sxMixBytes).
SX_VECTOR_CLONES void sxAddTexelPairRow(float* __restrict sums, const uint8_t* __restrict firstUpper,
                                        const uint8_t* __restrict firstLower, int firstWx, int firstWy,
                                        const uint8_t* __restrict secondUpper, const uint8_t* __restrict secondLower,
                                        int secondWx, int secondWy, int count);
