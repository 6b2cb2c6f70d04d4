#include "imaging/effects/SxTessarynCpuSampling.h"

#include <array>

namespace tessarynCpuSampling
{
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

SX_VECTOR_CLONES void sxAddTexelPairRow(float* __restrict sums, const uint8_t* __restrict firstUpper,
                                        const uint8_t* __restrict firstLower, int firstWx, int firstWy,
                                        const uint8_t* __restrict secondUpper, const uint8_t* __restrict secondLower,
                                        int secondWx, int secondWy, int count)
{
    const float* texel = sxTexelValues();
    for (int i = 0; i < count; ++i)
    {
        const int first = sxMixBytes(sxMixBytes(firstUpper[i], firstUpper[i + 4], firstWx),
                                     sxMixBytes(firstLower[i], firstLower[i + 4], firstWx), firstWy);
        const int second = sxMixBytes(sxMixBytes(secondUpper[i], secondUpper[i + 4], secondWx),
                                      sxMixBytes(secondLower[i], secondLower[i + 4], secondWx), secondWy);
        sums[i] += texel[first] + texel[second];
    }
}

SX_VECTOR_CLONES void sxSetHalfCentreRow(float* __restrict sums, const uint8_t* __restrict centre, float centreWeight,
                                         int count)
{
    const float* texel = sxTexelValues();
    for (int i = 0; i < count; ++i)
        sums[i] = sxRoundToNormalHalf(texel[centre[i]] * centreWeight);
}

SX_VECTOR_CLONES void sxAddHalfPairRow(float* __restrict sums, const uint8_t* before0, const uint8_t* before1,
                                       int beforeWeight, const uint8_t* after0, const uint8_t* after1, int afterWeight,
                                       float pairWeight, int count)
{
    const float* texel = sxTexelValues();
    for (int i = 0; i < count; ++i)
    {
        const float before = texel[sxMixBytes(before0[i], before1[i], beforeWeight)];
        const float after = texel[sxMixBytes(after0[i], after1[i], afterWeight)];
        sums[i] += sxRoundToNormalHalf(sxRoundToNormalHalf(before + after) * pairWeight);
    }
}

SX_VECTOR_CLONES void sxStoreDividedRow(uint8_t* __restrict out, const float* __restrict sums, float divisor,
                                        int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = sxStoredByte(sums[i] / divisor);
}
