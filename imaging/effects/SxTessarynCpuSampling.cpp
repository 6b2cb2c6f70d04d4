/*
 * Row kernels that mix bytes, turn them into texel values, accumulate weighted sums in floats and
 * divide the sums back into bytes. The main loops take 4 or 16 values at a time, and scalar loops
 * finish the remainder with the same order of arithmetic and rounding, so a value should not
 * depend on its position in the row. Mixing happens on whole bytes before the table lookup, not on
 * floats after it. The table behind sxTexelValues is built once and shared by the scalar loops.
 * Counts are in bytes or floats, not pixels, and a count of 0 does nothing.
 */
#include "imaging/effects/SxTessarynCpuSampling.h"
#include "imaging/effects/SxByteLanes.h"

#include <array>

namespace tessarynCpuSampling
{
    // sxRoundToNormalHalf of four floats.
    inline cv::v_float32x4 roundToNormalHalf(const cv::v_float32x4& value)
    {
        // The low 13 bits are dropped after adding just under half a step, plus one if the last
        // kept bit is odd. A remainder of exactly 0x1000 thus carries when odd (0x2000) and not
        // when even (0x1fff). Zero stays zero, but smaller values than a normal half are not given
        // the coarser steps of subnormals.
        const cv::v_uint32x4 bits = cv::v_reinterpret_as_u32(value);
        const cv::v_uint32x4 odd = (bits >> 13) & cv::v_setall_u32(1u);
        return cv::v_reinterpret_as_f32((bits + cv::v_setall_u32(0x0fffu) + odd) & cv::v_setall_u32(0xffffe000u));
    }

    // sxMixBytes of four bytes of each row.
    inline cv::v_int32x4 mixFour(const uint8_t* first, const uint8_t* second, const cv::v_int32x4& weight)
    {
        // Signed lanes are needed because b - a may be negative. From 20 to 10 at weight 128 it is
        // (-1280 + 128) >> 8 = -5, giving 15.
        const cv::v_int32x4 a = sxLoadFourBytesWidened(first);
        const cv::v_int32x4 b = sxLoadFourBytesWidened(second);
        return a + (((b - a) * weight + cv::v_setall_s32(128)) >> 8);
    }

    // sxMixBytes of eight bytes at once, in 16-bit lanes: a + ((b - a) x w
    // + 128) >> 8 is (a x (256 - w) + b x w + 128) >> 8, whose terms stay
    // within 255 x 256 + 128. keep is 256 - w, take is w.
    inline cv::v_uint16x8 mixEight(const cv::v_uint16x8& a, const cv::v_uint16x8& b, const cv::v_uint16x8& keep,
                                   const cv::v_uint16x8& take)
    {
        // The largest sum, 65408, fits an unsigned 16-bit lane but not a signed one, so the
        // wrapping products lose nothing. For 10 and 20 at weight 128: (1280 + 2560 + 128) >> 8 =
        // 15, as mixFour gives.
        return (cv::v_mul_wrap(a, keep) + cv::v_mul_wrap(b, take) + cv::v_setall_u16(128)) >> 8;
    }

    inline cv::v_uint16x8 mixEight(const uint8_t* first, const uint8_t* second, const cv::v_uint16x8& keep,
                                   const cv::v_uint16x8& take)
    {
        return mixEight(cv::v_load_expand(first), cv::v_load_expand(second), keep, take);
    }

    // The two weights of mixEight for a weight of 0..256.
    struct EightLaneWeight
    {
        // A weight outside 0..256 would wrap in the casts. At 0 the first byte comes back exactly
        // and at 256 the second, since the added 128 is shifted out.
        explicit EightLaneWeight(int weight)
            : keep(cv::v_setall_u16((uint16_t) (256 - weight))), take(cv::v_setall_u16((uint16_t) weight))
        {
        }
        cv::v_uint16x8 keep, take;
    };

    // sxTexelValue of eight mixed bytes, as two groups of four.
    inline void texelsOfEight(const cv::v_uint16x8& bytes, cv::v_float32x4& low, cv::v_float32x4& high)
    {
        cv::v_uint32x4 first, second;
        cv::v_expand(bytes, first, second);
        low = sxTexelValuesOf(cv::v_reinterpret_as_s32(first));
        high = sxTexelValuesOf(cv::v_reinterpret_as_s32(second));
    }

    // mixEight of sixteen bytes of each row, as two halves of eight.
    inline void mixSixteen(const uint8_t* first, const uint8_t* second, const EightLaneWeight& weight,
                           cv::v_uint16x8& low, cv::v_uint16x8& high)
    {
        cv::v_uint16x8 firstLow, firstHigh, secondLow, secondHigh;
        cv::v_expand(cv::v_load(first), firstLow, firstHigh);
        cv::v_expand(cv::v_load(second), secondLow, secondHigh);
        low = mixEight(firstLow, secondLow, weight.keep, weight.take);
        high = mixEight(firstHigh, secondHigh, weight.keep, weight.take);
    }

    // The texels of sixteen bytes held as two halves of eight, stored.
    inline void storeTexelsOfSixteen(float* to, const cv::v_uint16x8& low, const cv::v_uint16x8& high)
    {
        cv::v_float32x4 t0, t1, t2, t3;
        texelsOfEight(low, t0, t1);
        texelsOfEight(high, t2, t3);
        cv::v_store(to, t0);
        cv::v_store(to + 4, t1);
        cv::v_store(to + 8, t2);
        cv::v_store(to + 12, t3);
    }

    std::array<float, 256> makeTexelValues()
    {
        std::array<float, 256> values {};
        for (int byte = 0; byte < 256; ++byte)
        {
            // For byte 255 the product exceeds 1 by less than half a float step and rounds to
            // exactly 1. That matters because the cut below would turn a value just under 1 into
            // about 0.9995.
            float value = (float) byte * (float) (1.0 / 255.0);
            uint32_t bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            // Clears 13 of the 23 mantissa bits, cutting towards zero: 128 / 255 = 0.50196 becomes
            // 1028 / 2048 = 0.501953125.
            bits &= 0xffffe000u; // every byte but 0 is a normal half
            std::memcpy(&value, &bits, sizeof value);
            values[(size_t) byte] = value;
        }
        return values;
    }
}

const float* sxTexelValues()
{
    // Built on the first call, after which the pointer stays valid until the program's statics are
    // destroyed; the kernels fetch it once per row.
    static const std::array<float, 256> values = tessarynCpuSampling::makeTexelValues();
    return values.data();
}

// Starts a sum by overwriting it with the centre's weighted texels. The rounding assumes products
// that are 0 or normal halves; a weight under about 0.0156 would take byte 1 below that range. The
// two rows must not overlap.
void sxSetHalfCentreRow(float* __restrict sums, const uint8_t* __restrict centre, float centreWeight, int count)
{
    using namespace tessarynCpuSampling;
    const float* texel = sxTexelValues();
    const cv::v_float32x4 weight = cv::v_setall_f32(centreWeight);
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const cv::v_int32x4 index = sxLoadFourBytesWidened(centre + i);
        cv::v_store(sums + i, roundToNormalHalf(sxTexelValuesOf(index) * weight));
    }
    for (; i < count; ++i)
        sums[i] = sxRoundToNormalHalf(texel[centre[i]] * centreWeight);
}

// Turns accumulated sums into bytes; divisor is the total weight and must not be 0. A sum of 2
// over 4 gives 127.5, which rounds to the even 128.
void sxStoreDividedRow(uint8_t* __restrict out, const float* __restrict sums, float divisor, int count)
{
    // Rounding by cv::v_round is to the nearest, ties to even, as sxStoredByte.
    const cv::v_float32x4 d = cv::v_setall_f32(divisor), scale = cv::v_setall_f32(255.0f);
    const cv::v_float32x4 zero = cv::v_setzero_f32(), top = cv::v_setall_f32(255.0f);
    int i = 0;
    for (; i + 16 <= count; i += 16)
    {
        cv::v_int32x4 level[4];
        for (int k = 0; k < 4; ++k)
        {
            // Divides first and multiplies by 255 afterwards, as the scalar loop does through
            // sxStoredByte. Multiplying by a prepared 255 / divisor could round differently near a
            // tie.
            const cv::v_float32x4 v = cv::v_load(sums + i + 4 * k) / d * scale;
            // Clamping before rounding gives the same byte as sxStoredByte's clamping afterwards,
            // because both limits are whole numbers. The packing below then has nothing to
            // saturate.
            level[k] = cv::v_round(cv::v_min(cv::v_max(v, zero), top));
        }
        const cv::v_int16x8 low = cv::v_pack(level[0], level[1]), high = cv::v_pack(level[2], level[3]);
        cv::v_store(out + i, cv::v_pack_u(low, high));
    }
    for (; i < count; ++i)
        out[i] = sxStoredByte(sums[i] / divisor);
}

void sxSetTexelRow(float* __restrict sums, const uint8_t* __restrict bytes, int count)
{
    using namespace tessarynCpuSampling;
    const float* texel = sxTexelValues();
    int i = 0;
    for (; i + 16 <= count; i += 16)
    {
        cv::v_uint16x8 low, high;
        cv::v_expand(cv::v_load(bytes + i), low, high);
        storeTexelsOfSixteen(sums + i, low, high);
    }
    for (; i < count; ++i)
        sums[i] = texel[bytes[i]];
}

// The result is the texel of the mixed byte, not a mix of two texels: 10 and 20 at weight 128
// become 15, then the texel of 15.
void sxMixTexelRow(float* __restrict texels, const uint8_t* first, const uint8_t* second, int weight, int count)
{
    using namespace tessarynCpuSampling;
    const float* texel = sxTexelValues();
    const EightLaneWeight lanes(weight);
    int i = 0;
    for (; i + 16 <= count; i += 16)
    {
        cv::v_uint16x8 low, high;
        mixSixteen(first + i, second + i, lanes, low, high);
        storeTexelsOfSixteen(texels + i, low, high);
    }
    // Picks up where the wide loop stopped: a count of 23 is done as 16, then 4, then 3 single
    // values.
    const cv::v_int32x4 fourLanes = cv::v_setall_s32(weight);
    for (; i + 4 <= count; i += 4)
        cv::v_store(texels + i, sxTexelValuesOf(mixFour(first + i, second + i, fourLanes)));
    for (; i < count; ++i)
        texels[i] = texel[sxMixBytes(first[i], second[i], weight)];
}

// Adds a pair of taps sharing one weight. The pair's sum is rounded to a half, then its product
// with the weight; the running sum keeps full float precision. The inputs may be the same row, but
// neither may overlap sums.
void sxAddHalfTexelPairRow(float* __restrict sums, const float* before, const float* after, float pairWeight,
                           int count)
{
    using namespace tessarynCpuSampling;
    // A weight of 1 leaves the rounded sum as it is: the product and its
    // rounding are skipped, not changed.
    const bool unitWeight = pairWeight == 1.0f;
    const cv::v_float32x4 weight = cv::v_setall_f32(pairWeight);
    int i = 0;
    if (unitWeight)
        for (; i + 4 <= count; i += 4)
            cv::v_store(sums + i, cv::v_load(sums + i) + roundToNormalHalf(cv::v_load(before + i) + cv::v_load(after + i)));
    else
        for (; i + 4 <= count; i += 4)
        {
            // Two separate roundings, in this order. The texels of 128 and 1 add up to 0.5058746,
            // which becomes 1036 / 2048 = 0.5058594 before the weight is applied.
            const cv::v_float32x4 pair = roundToNormalHalf(cv::v_load(before + i) + cv::v_load(after + i));
            cv::v_store(sums + i, cv::v_load(sums + i) + roundToNormalHalf(pair * weight));
        }
    for (; i < count; ++i)
        sums[i] += sxRoundToNormalHalf(sxRoundToNormalHalf(before[i] + after[i]) * pairWeight);
}

void sxMixBytesRow(uint8_t* __restrict out, const uint8_t* first, const uint8_t* second, int weight, int count)
{
    using namespace tessarynCpuSampling;
    const EightLaneWeight lanes(weight);
    int i = 0;
    for (; i + 16 <= count; i += 16)
    {
        cv::v_uint16x8 low, high;
        mixSixteen(first + i, second + i, lanes, low, high);
        // The packing narrows to bytes with saturation, but mixed values are at most 255, so it
        // changes none of them.
        cv::v_store(out + i, cv::v_pack(low, high));
    }
    for (; i < count; ++i)
        out[i] = (uint8_t) sxMixBytes(first[i], second[i], weight);
}

// Adds two reads, each a mix of its own upper and lower row with its own weight. Existing sums are
// added to, so the caller has to set them first.
void sxAddMixedTexelPairRow(float* __restrict sums, const uint8_t* firstUpper, const uint8_t* firstLower,
                            int firstWeight, const uint8_t* secondUpper, const uint8_t* secondLower,
                            int secondWeight, int count)
{
    using namespace tessarynCpuSampling;
    const float* texel = sxTexelValues();
    const EightLaneWeight first(firstWeight), second(secondWeight);
    int i = 0;
    for (; i + 16 <= count; i += 16)
    {
        cv::v_uint16x8 firstLow, firstHigh, secondLow, secondHigh;
        mixSixteen(firstUpper + i, firstLower + i, first, firstLow, firstHigh);
        mixSixteen(secondUpper + i, secondLower + i, second, secondLow, secondHigh);
        cv::v_float32x4 f[4], s[4];
        texelsOfEight(firstLow, f[0], f[1]);
        texelsOfEight(firstHigh, f[2], f[3]);
        texelsOfEight(secondLow, s[0], s[1]);
        texelsOfEight(secondHigh, s[2], s[3]);
        // The two texels are added to each other before they join the sum, as in the scalar loop.
        // Having few significant bits, they add up exactly in a float, which leaves a single
        // rounding per pair.
        for (int k = 0; k < 4; ++k)
            cv::v_store(sums + i + 4 * k, cv::v_load(sums + i + 4 * k) + (f[k] + s[k]));
    }
    for (; i < count; ++i)
        sums[i] += texel[sxMixBytes(firstUpper[i], firstLower[i], firstWeight)]
                   + texel[sxMixBytes(secondUpper[i], secondLower[i], secondWeight)];
}
