#pragma once

#include <opencv2/core/hal/intrin.hpp>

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

// sxTexelValue of four bytes, computed as its table is made.
inline cv::v_float32x4 sxTexelValuesOf(const cv::v_int32x4& bytes)
{
    const cv::v_float32x4 value = cv::v_cvt_f32(bytes) * cv::v_setall_f32((float) (1.0 / 255.0));
    return cv::v_reinterpret_as_f32(cv::v_reinterpret_as_u32(value) & cv::v_setall_u32(0xffffe000u));
}

// sxMixBytes of four lanes of bytes, each by its own weight of 0..256 (take,
// with keep = 256 - take), as (a x keep + b x take + 128) >> 8, the same
// number: every product fits the 16-bit multiply of the lanes' low halves.
inline cv::v_int32x4 sxMixByteLanes(const cv::v_int32x4& a, const cv::v_int32x4& b, const cv::v_int32x4& keep,
                                    const cv::v_int32x4& take)
{
    const auto times = [](const cv::v_int32x4& x, const cv::v_int32x4& y) {
        return cv::v_reinterpret_as_s32(cv::v_mul_wrap(cv::v_reinterpret_as_u16(x), cv::v_reinterpret_as_u16(y)));
    };
    return (times(a, keep) + times(b, take) + cv::v_setall_s32(128)) >> 8;
}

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

// sxRoundToHalf for 0 and values of at least the smallest normal half
// (2^-14): no branch, so loops of it vectorise.
inline float sxRoundToNormalHalf(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    bits += 0x0fffu + ((bits >> 13) & 1u);
    bits &= 0xffffe000u;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A colour of 0..1 stored into a byte texture: times 255, rounded to the
// nearest (ties to even, by adding and taking away 1.5 x 2^23) and clamped.
inline uint8_t sxStoredByte(float value)
{
    const float scaled = std::min(std::max(value * 255.0f, 0.0f), 255.0f);
    return (uint8_t) (int) ((scaled + 12582912.0f) - 12582912.0f);
}

// Reads clamped to a row's ends: the row of width pixels of channels bytes
// with its first pixel repeated before times ahead of it and its last after
// times behind it.
void sxPadRowAtEdges(const uint8_t* row, int width, int channels, int before, int after, uint8_t* padded);

// The row loops below run on OpenCV's universal intrinsics at the width of
// the widest SIMD target the processor has (SxTessarynCpuRowKernels.h), the
// bilinear mixes in 16-bit lanes; every target gives the same bytes.

// The taps of a blur pass as its shader text sums them (sxRoundToNormalHalf
// for the half-float arithmetic on texture reads): sums[i] = the texel of
// centre[i] x centreWeight, then for each pair of taps sums[i] += (before[i]
// + after[i]) x pairWeight, where before and after hold the texels of the
// two mixed reads (sxMixTexelRow). The weights are halves of at least 2^-6,
// so that every product with a texel is 0 or a normal half.
void sxSetHalfCentreRow(float* __restrict sums, const uint8_t* __restrict centre, float centreWeight, int count);
void sxAddHalfTexelPairRow(float* __restrict sums, const float* before, const float* after, float pairWeight,
                           int count);

// out[i] = sxStoredByte(sums[i] / divisor) of the sums the two routines
// above make, in one go: the centre's product, then each pair's added in
// turn, pairWeights and centreWeight as there.
void sxStoreHalfTapSumsRow(uint8_t* __restrict out, const uint8_t* __restrict centre, float centreWeight,
                           const float* const* before, const float* const* after, const float* pairWeights,
                           int pairCount, float divisor, int count);

// texels[i] = the texel value of sxMixBytes(first[i], second[i], weight).
void sxMixTexelRow(float* __restrict texels, const uint8_t* first, const uint8_t* second, int weight, int count);

// out[i] = sxStoredByte(sums[i] / divisor).
void sxStoreDividedRow(uint8_t* __restrict out, const float* __restrict sums, float divisor, int count);

// out[i] = sxMixBytes(first[i], second[i], weight): one axis of a bilinear
// read, kept as bytes for the other axis' mix.
void sxMixBytesRow(uint8_t* __restrict out, const uint8_t* first, const uint8_t* second, int weight, int count);

// out[i] = sxStoredByte(sum / divisor) of the mean of bilinear reads: sum
// is the texel value of centre[i], then for each pair of reads (2p, 2p + 1)
// the texel value of one plus that of the other is added. Read r mixes
// upper[r][i] with lower[r][i] by weights[r] (sxMixBytes); the rows hold the
// reads' mixes along the row (sxMixBytesRow).
void sxStoreBilinearMeansRow(uint8_t* __restrict out, const uint8_t* __restrict centre, const uint8_t* const* upper,
                             const uint8_t* const* lower, const int* weights, int pairCount, float divisor,
                             int count);
