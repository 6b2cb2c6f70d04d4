#include "imaging/effect/detail/SxTessarynCpuColour.h"

#include "imaging/effect/detail/SxTessarynCpuColourLanes.h"
#include "imaging/effect/detail/SxTessarynCpuSampling.h"
#include "imaging/raster/SxParallelBands.h"

#include <algorithm>
#include <cstdint>

namespace tessarynCpuColour
{
    Tables::Tables()
    {
        for (int i = 0; i < 256; ++i)
        {
            linear[i] = decodeSrgb(sxTexelValue(i));
            lightnessF[i] = labF(linear[i]);
        }
    }

    const Tables& tables()
    {
        static const Tables shared;
        return shared;
    }

    // Four pixels of four bytes (A, R, G, B in memory) as one 32-bit lane each.
    inline cv::v_uint32x4 loadFourPixels(const uint8_t* in) { return cv::v_reinterpret_as_u32(cv::v_load(in)); }

    // Channel 0 (alpha) .. 3 (blue) of four pixels, 0..255.
    template <int channel>
    Ints channelOf(const cv::v_uint32x4& pixels)
    {
        return cv::v_reinterpret_as_s32((pixels >> (8 * channel)) & cv::v_setall_u32(0xffu));
    }

    inline void storeFourPixels(uint8_t* out, const cv::v_uint32x4& keptAlpha, const Ints& red, const Ints& green,
                                const Ints& blue)
    {
        const cv::v_uint32x4 colour = cv::v_reinterpret_as_u32((red << 8) | (green << 16) | (blue << 24));
        cv::v_store(out, cv::v_reinterpret_as_u8((keptAlpha & cv::v_setall_u32(0xffu)) | colour));
    }

    // Runs fourPixels over each row's runs of four pixels and onePixel over
    // the pixels left at its end.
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
                for (; x + 4 <= width; x += 4)
                    fourPixels(in + x * 4, out + x * 4);
                for (; x < width; ++x)
                    onePixel(in + x * 4, out + x * 4);
            }
        });
    }
}

void convertRgbToStrokeLab(const cv::Mat& source, cv::Mat& destination)
{
    using namespace tessarynCpuColour;
    const Tables& t = tables();
    const auto onePixel = [&t](const uint8_t* in, uint8_t* out) {
        const float r = t.linear[in[1]], g = t.linear[in[2]], b = t.linear[in[3]];
        float xyz[3];
        for (int i = 0; i < 3; ++i)
            xyz[i] = (toXyz[i][0] * r + toXyz[i][1] * g + toXyz[i][2] * b) / white[i];
        const float fx = labF(xyz[0]), fy = labF(xyz[1]), fz = labF(xyz[2]);
        const float a = 500.0f * (fx - fy), bb = 200.0f * (fy - fz);
        out[0] = in[0];
        out[1] = t.srgbByte(xyz[1]);
        out[2] = sxStoredByte((a + 128.0f) / 255.0f);
        out[3] = sxStoredByte((bb + 128.0f) / 255.0f);
    };
    const auto fourPixels = [&t](const uint8_t* in, uint8_t* out) {
        const cv::v_uint32x4 pixels = loadFourPixels(in);
        const Floats r = cv::v_lut(t.linear, channelOf<1>(pixels));
        const Floats g = cv::v_lut(t.linear, channelOf<2>(pixels));
        const Floats b = cv::v_lut(t.linear, channelOf<3>(pixels));
        Floats xyz[3];
        for (int i = 0; i < 3; ++i)
            xyz[i] = (lanesOf(toXyz[i][0]) * r + lanesOf(toXyz[i][1]) * g + lanesOf(toXyz[i][2]) * b)
                     / lanesOf(white[i]);
        const Floats fx = labF(xyz[0]), fy = labF(xyz[1]), fz = labF(xyz[2]);
        const Floats a = lanesOf(500.0f) * (fx - fy), bb = lanesOf(200.0f) * (fy - fz);
        storeFourPixels(out, pixels, t.srgbByte(xyz[1]), storedBytes((a + lanesOf(128.0f)) / lanesOf(255.0f)),
                        storedBytes((bb + lanesOf(128.0f)) / lanesOf(255.0f)));
    };
    forEachPixel(source, destination, 80.0, fourPixels, onePixel);
}

void convertStrokeLabToRgb(const cv::Mat& source, cv::Mat& destination)
{
    using namespace tessarynCpuColour;
    const Tables& t = tables();
    const auto onePixel = [&t](const uint8_t* in, uint8_t* out) {
        const float y = t.linear[in[1]];
        const float fy = t.lightnessF[in[1]];
        const float fx = fy + (sxTexelValue(in[2]) * 255.0f - 128.0f) / 500.0f;
        const float fz = fy - (sxTexelValue(in[3]) * 255.0f - 128.0f) / 200.0f;
        const float xyz[3] = { labInverseF(fx) * white[0], y * white[1], labInverseF(fz) * white[2] };
        out[0] = in[0];
        for (int i = 0; i < 3; ++i)
            out[i + 1] = t.srgbByte(toLinear[i][0] * xyz[0] + toLinear[i][1] * xyz[1] + toLinear[i][2] * xyz[2]);
    };
    const auto fourPixels = [&t](const uint8_t* in, uint8_t* out) {
        const cv::v_uint32x4 pixels = loadFourPixels(in);
        const Ints lightness = channelOf<1>(pixels);
        const Floats y = cv::v_lut(t.linear, lightness);
        const Floats fy = cv::v_lut(t.lightnessF, lightness);
        const Floats fx = fy + (sxTexelValuesOf(channelOf<2>(pixels)) * lanesOf(255.0f) - lanesOf(128.0f)) / lanesOf(500.0f);
        const Floats fz = fy - (sxTexelValuesOf(channelOf<3>(pixels)) * lanesOf(255.0f) - lanesOf(128.0f)) / lanesOf(200.0f);
        const Floats xyz[3] = { labInverseF(fx) * lanesOf(white[0]), y * lanesOf(white[1]),
                                labInverseF(fz) * lanesOf(white[2]) };
        Ints rgb[3];
        for (int i = 0; i < 3; ++i)
            rgb[i] = t.srgbByte(lanesOf(toLinear[i][0]) * xyz[0] + lanesOf(toLinear[i][1]) * xyz[1]
                                + lanesOf(toLinear[i][2]) * xyz[2]);
        storeFourPixels(out, pixels, rgb[0], rgb[1], rgb[2]);
    };
    forEachPixel(source, destination, 60.0, fourPixels, onePixel);
}

void saturateContrastGammaInPlace(cv::Mat& image, float saturation, float contrast, float gamma,
                                  const float greyWeights[3])
{
    using namespace tessarynCpuColour;
    const float power = 1.0f / std::max(gamma, 0.01f);
    const RisingByteCurve gammaByte([power](float v) { return (int) sxStoredByte(v > 0.0f ? rasteriserPow(v, power) : 0.0f); });
    const float w0 = greyWeights[0], w1 = greyWeights[1], w2 = greyWeights[2];
    const float* texel = sxTexelValues();
    const auto onePixel = [&](const uint8_t* in, uint8_t* out) {
        const float rgb[3] = { texel[in[1]], texel[in[2]], texel[in[3]] };
        const float grey = rgb[0] * w0 + rgb[1] * w1 + rgb[2] * w2;
        out[0] = in[0];
        for (int c = 0; c < 3; ++c)
        {
            float v = std::min(std::max(grey + (rgb[c] - grey) * saturation, 0.0f), 1.0f);
            v = std::min(std::max((v - 0.5f) * contrast + 0.5f, 0.0f), 1.0f);
            out[c + 1] = gammaByte(v);
        }
    };
    const auto fourPixels = [&](const uint8_t* in, uint8_t* out) {
        const cv::v_uint32x4 pixels = loadFourPixels(in);
        const Floats rgb[3] = { sxTexelValuesOf(channelOf<1>(pixels)), sxTexelValuesOf(channelOf<2>(pixels)),
                                sxTexelValuesOf(channelOf<3>(pixels)) };
        const Floats grey = rgb[0] * lanesOf(w0) + rgb[1] * lanesOf(w1) + rgb[2] * lanesOf(w2);
        const Floats zero = lanesOf(0.0f), one = lanesOf(1.0f), half = lanesOf(0.5f);
        Ints bytes[3];
        for (int c = 0; c < 3; ++c)
        {
            Floats v = lanesMin(lanesMax(grey + (rgb[c] - grey) * lanesOf(saturation), zero), one);
            v = lanesMin(lanesMax((v - half) * lanesOf(contrast) + half, zero), one);
            bytes[c] = gammaByte(v);
        }
        storeFourPixels(out, pixels, bytes[0], bytes[1], bytes[2]);
    };
    forEachPixel(image, image, 40.0, fourPixels, onePixel);
}
