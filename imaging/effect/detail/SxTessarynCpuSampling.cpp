#include "imaging/effect/detail/SxTessarynCpuSampling.h"
#include "imaging/detail/SxByteLanes.h"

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

    // The texels of sixteen bytes, as four groups of four.
    inline void texelsOfSixteen(const uint8_t* bytes, cv::v_float32x4 (&texels)[4])
    {
        cv::v_uint16x8 low, high;
        cv::v_expand(cv::v_load(bytes), low, high);
        texelsOfEight(low, texels[0], texels[1]);
        texelsOfEight(high, texels[2], texels[3]);
    }

    // A pair's term of a blur sum: (before + after) x weight, each rounded
    // to a half; by a weight of 1 the product and its rounding change
    // nothing and are skipped.
    inline cv::v_float32x4 pairTerm(const cv::v_float32x4& before, const cv::v_float32x4& after, bool unitWeight,
                                    const cv::v_float32x4& weight)
    {
        const cv::v_float32x4 pair = roundToNormalHalf(before + after);
        return unitWeight ? pair : roundToNormalHalf(pair * weight);
    }

    // sxStoredByte(sum / divisor) of sixteen sums: cv::v_round rounds to the
    // nearest, ties to even, as sxStoredByte.
    inline void storeDividedSixteen(uint8_t* out, const cv::v_float32x4 (&sums)[4], const cv::v_float32x4& divisor)
    {
        const cv::v_float32x4 zero = cv::v_setzero_f32(), top = cv::v_setall_f32(255.0f);
        cv::v_int32x4 level[4];
        for (int k = 0; k < 4; ++k)
            level[k] = cv::v_round(cv::v_min(cv::v_max(sums[k] / divisor * top, zero), top));
        cv::v_store(out, cv::v_pack_u(cv::v_pack(level[0], level[1]), cv::v_pack(level[2], level[3])));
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

void sxPadRowAtEdges(const uint8_t* row, int width, int channels, int before, int after, uint8_t* padded)
{
    const size_t pixel = (size_t) channels;
    for (int x = 0; x < before; ++x)
        std::memcpy(padded + (size_t) x * pixel, row, pixel);
    std::memcpy(padded + (size_t) before * pixel, row, (size_t) width * pixel);
    const uint8_t* last = row + (size_t) (width - 1) * pixel;
    for (int x = before + width; x < before + width + after; ++x)
        std::memcpy(padded + (size_t) x * pixel, last, pixel);
}

void sxSetHalfCentreRow(float* __restrict sums, const uint8_t* __restrict centre, float centreWeight, int count)
{
    using namespace tessarynCpuSampling;
    const float* texel = sxTexelValues();
    const cv::v_float32x4 weight = cv::v_setall_f32(centreWeight);
    int i = 0;
    for (; i + 16 <= count; i += 16)
    {
        cv::v_float32x4 texels[4];
        texelsOfSixteen(centre + i, texels);
        for (int k = 0; k < 4; ++k)
            cv::v_store(sums + i + 4 * k, roundToNormalHalf(texels[k] * weight));
    }
    for (; i < count; ++i)
        sums[i] = sxRoundToNormalHalf(texel[centre[i]] * centreWeight);
}

void sxStoreDividedRow(uint8_t* __restrict out, const float* __restrict sums, float divisor, int count)
{
    using namespace tessarynCpuSampling;
    const cv::v_float32x4 d = cv::v_setall_f32(divisor);
    int i = 0;
    for (; i + 16 <= count; i += 16)
    {
        const cv::v_float32x4 sixteen[4] = { cv::v_load(sums + i), cv::v_load(sums + i + 4), cv::v_load(sums + i + 8),
                                             cv::v_load(sums + i + 12) };
        storeDividedSixteen(out + i, sixteen, d);
    }
    for (; i < count; ++i)
        out[i] = sxStoredByte(sums[i] / divisor);
}

void sxStoreHalfTapSumsRow(uint8_t* __restrict out, const uint8_t* __restrict centre, float centreWeight,
                           const float* const* before, const float* const* after, const float* pairWeights,
                           int pairCount, float divisor, int count)
{
    using namespace tessarynCpuSampling;
    const float* texel = sxTexelValues();
    const cv::v_float32x4 d = cv::v_setall_f32(divisor), centreLanes = cv::v_setall_f32(centreWeight);
    int i = 0;
    for (; i + 16 <= count; i += 16)
    {
        cv::v_float32x4 sums[4];
        texelsOfSixteen(centre + i, sums);
        for (int k = 0; k < 4; ++k)
            sums[k] = roundToNormalHalf(sums[k] * centreLanes);
        for (int p = 0; p < pairCount; ++p)
        {
            const float* b = before[p] + i;
            const float* a = after[p] + i;
            const bool unitWeight = pairWeights[p] == 1.0f;
            const cv::v_float32x4 weight = cv::v_setall_f32(pairWeights[p]);
            for (int k = 0; k < 4; ++k)
                sums[k] = sums[k] + pairTerm(cv::v_load(b + 4 * k), cv::v_load(a + 4 * k), unitWeight, weight);
        }
        storeDividedSixteen(out + i, sums, d);
    }
    for (; i < count; ++i)
    {
        float sum = sxRoundToNormalHalf(texel[centre[i]] * centreWeight);
        for (int p = 0; p < pairCount; ++p)
            sum += sxRoundToNormalHalf(sxRoundToNormalHalf(before[p][i] + after[p][i]) * pairWeights[p]);
        out[i] = sxStoredByte(sum / divisor);
    }
}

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
    const cv::v_int32x4 fourLanes = cv::v_setall_s32(weight);
    for (; i + 4 <= count; i += 4)
        cv::v_store(texels + i, sxTexelValuesOf(mixFour(first + i, second + i, fourLanes)));
    for (; i < count; ++i)
        texels[i] = texel[sxMixBytes(first[i], second[i], weight)];
}

void sxAddHalfTexelPairRow(float* __restrict sums, const float* before, const float* after, float pairWeight,
                           int count)
{
    using namespace tessarynCpuSampling;
    const bool unitWeight = pairWeight == 1.0f;
    const cv::v_float32x4 weight = cv::v_setall_f32(pairWeight);
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const cv::v_float32x4 term = pairTerm(cv::v_load(before + i), cv::v_load(after + i), unitWeight, weight);
        cv::v_store(sums + i, cv::v_load(sums + i) + term);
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
        cv::v_store(out + i, cv::v_pack(low, high));
    }
    for (; i < count; ++i)
        out[i] = (uint8_t) sxMixBytes(first[i], second[i], weight);
}

void sxStoreBilinearMeansRow(uint8_t* __restrict out, const uint8_t* __restrict centre, const uint8_t* const* upper,
                             const uint8_t* const* lower, const int* weights, int pairCount, float divisor,
                             int count)
{
    using namespace tessarynCpuSampling;
    const float* texel = sxTexelValues();
    const cv::v_float32x4 d = cv::v_setall_f32(divisor);
    int i = 0;
    for (; i + 16 <= count; i += 16)
    {
        cv::v_float32x4 sums[4];
        texelsOfSixteen(centre + i, sums);
        for (int p = 0; p < pairCount; ++p)
        {
            cv::v_float32x4 reads[2][4];
            for (int r = 0; r < 2; ++r)
            {
                const int read = 2 * p + r;
                cv::v_uint16x8 low, high;
                mixSixteen(upper[read] + i, lower[read] + i, EightLaneWeight(weights[read]), low, high);
                texelsOfEight(low, reads[r][0], reads[r][1]);
                texelsOfEight(high, reads[r][2], reads[r][3]);
            }
            for (int k = 0; k < 4; ++k)
                sums[k] = sums[k] + (reads[0][k] + reads[1][k]);
        }
        storeDividedSixteen(out + i, sums, d);
    }
    for (; i < count; ++i)
    {
        float sum = texel[centre[i]];
        for (int p = 0; p < pairCount; ++p)
            sum += texel[sxMixBytes(upper[2 * p][i], lower[2 * p][i], weights[2 * p])]
                   + texel[sxMixBytes(upper[2 * p + 1][i], lower[2 * p + 1][i], weights[2 * p + 1])];
        out[i] = sxStoredByte(sum / divisor);
    }
}
