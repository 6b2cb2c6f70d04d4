#include "imaging/effects/SxTessarynCpuSampling.h"

SX_VECTOR_CLONES void sxAddBilinearTapRow(int* __restrict sums, const uint8_t* __restrict upper,
                                          const uint8_t* __restrict lower, int count, int wx, int wy)
{
    for (int i = 0; i < count; ++i)
    {
        const int top = sxMixBytes(upper[i], upper[i + 4], wx);
        const int bottom = sxMixBytes(lower[i], lower[i + 4], wx);
        sums[i] += sxMixBytes(top, bottom, wy);
    }
}

SX_VECTOR_CLONES void sxAddLinearTapRow(float* __restrict sums, const uint8_t* __restrict first,
                                        const uint8_t* __restrict second, int count, int weight, float share)
{
    for (int i = 0; i < count; ++i)
        sums[i] += share * (float) sxMixBytes(first[i], second[i], weight);
}
