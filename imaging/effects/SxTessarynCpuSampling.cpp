#include "imaging/effects/SxTessarynCpuSampling.h"
#include "imaging/effects/SxByteLanes.h"

#include <array>

namespace tessarynCpuSampling
{
    // sxRoundToNormalHalf of four floats.
    inline cv::v_float32x4 roundToNormalHalf(const cv::v_float32x4& value)
    {
        const cv::v_uint32x4 bits = cv::v_reinterpret_as_u32(value);
        const cv::v_uint32x4 odd = (bits >> 13) & cv::v_setall_u32(1u);
        return cv::v_reinterpret_as_f32((bits + cv::v_setall_u32(0x0fffu) + odd) & cv::v_setall_u32(0xffffe000u));
    }

    // sxMixBytes of four bytes of each row.
    inline cv::v_int32x4 mixFour(const uint8_t* first, const uint8_t* second, const cv::v_int32x4& weight)
    {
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

    std::array<float, 256> makeTexelValues()
    {
        std::array<float, 256> values {};
        for (int byte = 0; byte < 256; ++byte)
        {
            float value = (float) byte * (float) (1.0 / 255.0);
            uint32_t bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            bits &= 0xffffe000u; // every byte but 0 is a normal half
            std::memcpy(&value, &bits, sizeof value);
            values[(size_t) byte] = value;
        }
        return values;
    }
}

const float* sxTexelValues()
{
    static const std::array<float, 256> values = tessarynCpuSampling::makeTexelValues();
    return values.data();
}

void sxAddTexelPairRow(float* __restrict sums, const uint8_t* __restrict firstUpper, const uint8_t* __restrict firstLower,
                       int firstWx, int firstWy, const uint8_t* __restrict secondUpper,
                       const uint8_t* __restrict secondLower, int secondWx, int secondWy, int count)
{
    using namespace tessarynCpuSampling;
    const float* texel = sxTexelValues();
    const cv::v_int32x4 fwx = cv::v_setall_s32(firstWx), fwy = cv::v_setall_s32(firstWy);
    const cv::v_int32x4 swx = cv::v_setall_s32(secondWx), swy = cv::v_setall_s32(secondWy);
    const cv::v_int32x4 half = cv::v_setall_s32(128);
    const auto downBy = [&half](const cv::v_int32x4& top, const cv::v_int32x4& bottom, const cv::v_int32x4& w) {
        return top + (((bottom - top) * w + half) >> 8);
    };
    const EightLaneWeight firstX(firstWx), firstY(firstWy), secondX(secondWx), secondY(secondWy);
    int i = 0;
    for (; i + 8 <= count; i += 8)
    {
        const cv::v_uint16x8 first = mixEight(mixEight(firstUpper + i, firstUpper + i + 4, firstX.keep, firstX.take),
                                              mixEight(firstLower + i, firstLower + i + 4, firstX.keep, firstX.take),
                                              firstY.keep, firstY.take);
        const cv::v_uint16x8 second
            = mixEight(mixEight(secondUpper + i, secondUpper + i + 4, secondX.keep, secondX.take),
                       mixEight(secondLower + i, secondLower + i + 4, secondX.keep, secondX.take), secondY.keep,
                       secondY.take);
        cv::v_float32x4 firstLow, firstHigh, secondLow, secondHigh;
        texelsOfEight(first, firstLow, firstHigh);
        texelsOfEight(second, secondLow, secondHigh);
        cv::v_store(sums + i, cv::v_load(sums + i) + (firstLow + secondLow));
        cv::v_store(sums + i + 4, cv::v_load(sums + i + 4) + (firstHigh + secondHigh));
    }
    for (; i + 4 <= count; i += 4)
    {
        const cv::v_int32x4 first = downBy(mixFour(firstUpper + i, firstUpper + i + 4, fwx),
                                           mixFour(firstLower + i, firstLower + i + 4, fwx), fwy);
        const cv::v_int32x4 second = downBy(mixFour(secondUpper + i, secondUpper + i + 4, swx),
                                            mixFour(secondLower + i, secondLower + i + 4, swx), swy);
        cv::v_store(sums + i, cv::v_load(sums + i) + (sxTexelValuesOf(first) + sxTexelValuesOf(second)));
    }
    for (; i < count; ++i)
    {
        const int first = sxMixBytes(sxMixBytes(firstUpper[i], firstUpper[i + 4], firstWx),
                                     sxMixBytes(firstLower[i], firstLower[i + 4], firstWx), firstWy);
        const int second = sxMixBytes(sxMixBytes(secondUpper[i], secondUpper[i + 4], secondWx),
                                      sxMixBytes(secondLower[i], secondLower[i + 4], secondWx), secondWy);
        sums[i] += texel[first] + texel[second];
    }
}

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

void sxAddHalfPairRow(float* __restrict sums, const uint8_t* before0, const uint8_t* before1, int beforeWeight,
                      const uint8_t* after0, const uint8_t* after1, int afterWeight, float pairWeight, int count)
{
    using namespace tessarynCpuSampling;
    const float* texel = sxTexelValues();
    const cv::v_int32x4 bw = cv::v_setall_s32(beforeWeight), aw = cv::v_setall_s32(afterWeight);
    const cv::v_float32x4 weight = cv::v_setall_f32(pairWeight);
    const EightLaneWeight beforeEight(beforeWeight), afterEight(afterWeight);
    const auto addTerms = [&weight](float* to, const cv::v_float32x4& before, const cv::v_float32x4& after) {
        const cv::v_float32x4 term = roundToNormalHalf(roundToNormalHalf(before + after) * weight);
        cv::v_store(to, cv::v_load(to) + term);
    };
    int i = 0;
    for (; i + 8 <= count; i += 8)
    {
        cv::v_float32x4 beforeLow, beforeHigh, afterLow, afterHigh;
        texelsOfEight(mixEight(before0 + i, before1 + i, beforeEight.keep, beforeEight.take), beforeLow, beforeHigh);
        texelsOfEight(mixEight(after0 + i, after1 + i, afterEight.keep, afterEight.take), afterLow, afterHigh);
        addTerms(sums + i, beforeLow, afterLow);
        addTerms(sums + i + 4, beforeHigh, afterHigh);
    }
    for (; i + 4 <= count; i += 4)
    {
        const cv::v_float32x4 before = sxTexelValuesOf(mixFour(before0 + i, before1 + i, bw));
        addTerms(sums + i, before, sxTexelValuesOf(mixFour(after0 + i, after1 + i, aw)));
    }
    for (; i < count; ++i)
    {
        const float before = texel[sxMixBytes(before0[i], before1[i], beforeWeight)];
        const float after = texel[sxMixBytes(after0[i], after1[i], afterWeight)];
        sums[i] += sxRoundToNormalHalf(sxRoundToNormalHalf(before + after) * pairWeight);
    }
}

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
            const cv::v_float32x4 v = cv::v_load(sums + i + 4 * k) / d * scale;
            level[k] = cv::v_round(cv::v_min(cv::v_max(v, zero), top));
        }
        const cv::v_int16x8 low = cv::v_pack(level[0], level[1]), high = cv::v_pack(level[2], level[3]);
        cv::v_store(out + i, cv::v_pack_u(low, high));
    }
    for (; i < count; ++i)
        out[i] = sxStoredByte(sums[i] / divisor);
}
