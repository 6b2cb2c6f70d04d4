/*
 * Converts four-byte pixels between RGB and the stroke Lab encoding, and applies saturation,
 * contrast and gamma in place. The two conversions hand a whole-row kernel to forEachRow, while
 * the tone adjustment gives forEachPixel a four-lane step and a scalar step that must agree. Both
 * helpers size the destination before splitting the rows into bands, and since no row depends on
 * another, the bands share only data they read.
 */
#include "imaging/effect/detail/SxTessarynCpuColour.h"

#include "imaging/effect/detail/SxTessarynCpuColourLanes.h"
#include "imaging/effect/detail/SxTessarynCpuRowKernels.h"
#include "imaging/effect/detail/SxTessarynCpuSampling.h"
#include "imaging/raster/SxParallelBands.h"

#include <algorithm>
#include <cstdint>

namespace tessarynCpuColour
{
    // Runs row over each row of source into destination (which may be
    // source), in bands.
    void forEachRow(const cv::Mat& source, cv::Mat& destination, double workPerPixel,
                    void (*row)(uint8_t* out, const uint8_t* in, int width))
    {
        // Leaves a raster that already has this size and type as it is, which is what lets source
        // and destination be one.
        destination.create(source.size(), CV_8UC4);
        const int width = source.cols;
        forEachBand(source.rows, (double) width * workPerPixel, [&](int begin, int end) {
            for (int y = begin; y < end; ++y)
                row(destination.ptr<uint8_t>(y), source.ptr<uint8_t>(y), width);
        });
    }

    // Runs fourPixels over each row's runs of four pixels and onePixel over
    // the pixels left at its end, on the baseline's four lanes.
    template <typename FourPixels, typename OnePixel>
    void forEachPixel(const cv::Mat& source, cv::Mat& destination, double workPerPixel, FourPixels fourPixels,
                      OnePixel onePixel)
    {
        destination.create(source.size(), CV_8UC4);
        const int width = source.cols;
        forEachBand(source.rows, (double) width * workPerPixel, [&](int begin, int end) {
            for (int y = begin; y < end; ++y)
            {
                const uint8_t* in = source.ptr<uint8_t>(y);
                uint8_t* out = destination.ptr<uint8_t>(y);
                int x = 0;
                // The step must match the 16 bytes a four-lane load takes. A width of 10 runs
                // blocks at 0 and 4, then single pixels at 8 and 9.
                for (; x + 4 <= width; x += 4)
                    fourPixels(in + x * 4, out + x * 4);
                for (; x < width; ++x)
                    onePixel(in + x * 4, out + x * 4);
            }
        });
    }
}

// Both conversions run on the widest SIMD target the processor has.
void convertRgbToStrokeLab(const cv::Mat& source, cv::Mat& destination)
{
    tessarynCpuColour::forEachRow(source, destination, 80.0, sxTessarynCpuRowKernels().rgbToStrokeLabRow);
}

void convertStrokeLabToRgb(const cv::Mat& source, cv::Mat& destination)
{
    tessarynCpuColour::forEachRow(source, destination, 60.0, sxTessarynCpuRowKernels().strokeLabToRgbRow);
}

void saturateContrastGammaInPlace(cv::Mat& image, float saturation, float contrast, float gamma,
                                  const float greyWeights[3])
{
    using namespace tessarynCpuColour;
    const float power = 1.0f / std::max(gamma, 0.01f);
    // The power is evaluated only while the curve is built, about 30 times for each of 255 byte
    // starts, so its cost does not grow with the image. Zero is answered apart because the
    // rasteriser's log2 reads it as -127: a power of 0.01 would give 2^-1.27, about 0.41, instead
    // of 0.
    const RisingByteCurve gammaByte([power](float v) { return (int) sxStoredByte(v > 0.0f ? rasteriserPow(v, power) : 0.0f); });
    const float w0 = greyWeights[0], w1 = greyWeights[1], w2 = greyWeights[2];
    const float* texel = sxTexelValues();
    const auto onePixel = [&](const uint8_t* in, uint8_t* out) {
        // All three colours are read before any byte is written, since in and out are the same
        // pixel.
        const float rgb[3] = { texel[in[1]], texel[in[2]], texel[in[3]] };
        const float grey = rgb[0] * w0 + rgb[1] * w1 + rgb[2] * w2;
        out[0] = in[0];
        for (int c = 0; c < 3; ++c)
        {
            // Clamped before the contrast, which changes the result: grey 0.5, colour 0.8 and
            // saturation 2 give 1.1, cut to 1, and contrast 0.5 then gives 0.75 rather than 0.8.
            float v = std::min(std::max(grey + (rgb[c] - grey) * saturation, 0.0f), 1.0f);
            v = std::min(std::max((v - 0.5f) * contrast + 0.5f, 0.0f), 1.0f);
            out[c + 1] = gammaByte(v);
        }
    };
    const auto fourPixels = [&](const uint8_t* in, uint8_t* out) {
        const cv::v_uint32x4 pixels = loadPixels(in);
        const Floats rgb[3] = { sxTexelValuesOf(channelOf<1>(pixels)), sxTexelValuesOf(channelOf<2>(pixels)),
                                sxTexelValuesOf(channelOf<3>(pixels)) };
        // Same operations in the same order as onePixel, so a pixel's bytes do not depend on
        // whether it falls in a block or at the row's end.
        const Floats grey = rgb[0] * lanesOf(w0) + rgb[1] * lanesOf(w1) + rgb[2] * lanesOf(w2);
        const Floats zero = lanesOf(0.0f), one = lanesOf(1.0f), half = lanesOf(0.5f);
        Ints bytes[3];
        for (int c = 0; c < 3; ++c)
        {
            Floats v = lanesMin(lanesMax(grey + (rgb[c] - grey) * lanesOf(saturation), zero), one);
            v = lanesMin(lanesMax((v - half) * lanesOf(contrast) + half, zero), one);
            bytes[c] = gammaByte(v);
        }
        storePixels(out, pixels, bytes[0], bytes[1], bytes[2]);
    };
    forEachPixel(image, image, 40.0, fourPixels, onePixel);
}
