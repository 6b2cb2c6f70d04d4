/*
 * Turns texture bytes into the values a shader would read, widens rows by repeating their end
 * pixels, and hands the row loops to the kernel table chosen for the processor. For a directional
 * blur, padded rows are mixed along the row by sxMixBytesRow, then mixed down and averaged by
 * sxStoreBilinearMeansRow. The texel table is the one state kept here.
 */
#include "imaging/effect/detail/SxTessarynCpuSampling.h"
#include "imaging/effect/detail/SxTessarynCpuRowKernels.h"

#include <array>

namespace tessarynCpuSampling
{
    // Clearing the low 13 of a float's 23 stored fraction bits leaves 10 and the implicit leading
    // one. Byte 128 gives 0.50196, cut to 1028 / 2048 = 0.501953125.
    std::array<float, 256> makeTexelValues()
    {
        std::array<float, 256> values {};
        for (int byte = 0; byte < 256; ++byte)
        {
            // The same product as in sxTexelValuesOf, so that table and lane reads agree to the
            // bit.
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
    // Built once on the first call, which C++ makes safe when several threads arrive together.
    static const std::array<float, 256> values = tessarynCpuSampling::makeTexelValues();
    return values.data();
}

// Needs width >= 1 and room for (before + width + after) x channels bytes. Pixels a b c with
// before 2 and after 1 become a a a b c c.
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

// The rows run on the widest SIMD target the processor has
// (SxTessarynCpuRowKernels).

void sxSetHalfCentreRow(float* __restrict sums, const uint8_t* __restrict centre, float centreWeight, int count)
{
    sxTessarynCpuRowKernels().setHalfCentreRow(sums, centre, centreWeight, count);
}

void sxStoreDividedRow(uint8_t* __restrict out, const float* __restrict sums, float divisor, int count)
{
    sxTessarynCpuRowKernels().storeDividedRow(out, sums, divisor, count);
}

void sxStoreHalfTapSumsRow(uint8_t* __restrict out, const uint8_t* __restrict centre, float centreWeight,
                           const float* const* before, const float* const* after, const float* pairWeights,
                           int pairCount, float divisor, int count)
{
    sxTessarynCpuRowKernels().storeHalfTapSumsRow(out, centre, centreWeight, before, after, pairWeights, pairCount,
                                                  divisor, count);
}

void sxMixTexelRow(float* __restrict texels, const uint8_t* first, const uint8_t* second, int weight, int count)
{
    sxTessarynCpuRowKernels().mixTexelRow(texels, first, second, weight, count);
}

void sxAddHalfTexelPairRow(float* __restrict sums, const float* before, const float* after, float pairWeight,
                           int count)
{
    sxTessarynCpuRowKernels().addHalfTexelPairRow(sums, before, after, pairWeight, count);
}

// The inputs may overlap each other: TapRowMixes passes one row and the same row a pixel on.
void sxMixBytesRow(uint8_t* __restrict out, const uint8_t* first, const uint8_t* second, int weight, int count)
{
    sxTessarynCpuRowKernels().mixBytesRow(out, first, second, weight, count);
}

// The row arrays and weights hold 2 x pairCount entries; two pairs with the centre make five
// reads, hence applyTaps' divisor of 5.
void sxStoreBilinearMeansRow(uint8_t* __restrict out, const uint8_t* __restrict centre, const uint8_t* const* upper,
                             const uint8_t* const* lower, const int* weights, int pairCount, float divisor,
                             int count)
{
    sxTessarynCpuRowKernels().storeBilinearMeansRow(out, centre, upper, lower, weights, pairCount, divisor, count);
}
