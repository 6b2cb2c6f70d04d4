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
