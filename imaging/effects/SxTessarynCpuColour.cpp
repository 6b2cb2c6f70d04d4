/*
 * Converts four-byte pixels between RGB and a Lab-like form, and applies saturation, contrast and
 * gamma in place; byte 0 passes through unchanged. Powers come from polynomial approximations
 * rather than std::pow. Input bytes are decoded through tables, and finished channels become bytes
 * through RisingByteCurve, which looks up thresholds instead of evaluating the final power per
 * channel. The two conversions share one Tables object, built on first use and only read
 * afterwards, while the gamma curve is built anew for each call. All three public functions hand a
 * per-pixel body to forEachPixel, which runs it over bands of rows.
 */
#include "imaging/effects/SxTessarynCpuColour.h"

#include "imaging/effects/SxParallelBands.h"
#include "imaging/effects/SxTessarynCpuSampling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tessarynCpuColour
{
    // sRGB primaries and their D65 white (the matrix's own, so greys are neutral).
    constexpr float toXyz[3][3] = { { 0.4124564f, 0.3575761f, 0.1804375f },
                                    { 0.2126729f, 0.7151522f, 0.0721750f },
                                    { 0.0193339f, 0.1191920f, 0.9503041f } };
    constexpr float toLinear[3][3] = { { 3.2404542f, -1.5371385f, -0.4985314f },
                                       { -0.9692660f, 1.8760108f, 0.0415560f },
                                       { 0.0556434f, -0.2040259f, 1.0572252f } };
    // Each entry is the sum of the matching row of toXyz, e.g. 0.4124564 + 0.3575761 + 0.1804375 =
    // 0.95047. Equal r, g and b therefore divide out to three equal values; a change to the matrix
    // needs a change here and in its inverse, toLinear.
    constexpr float white[3] = { 0.9504700f, 1.0000001f, 1.0888300f };

    // The rasteriser's powers: 2^(y log2 x), each of its polynomial
    // approximations (log2 of degree 4 in the mantissa's (m - 1) / (m + 1)
    // squared, 2^x of degree 5 in the fraction), evaluated as it does:
    // even and odd terms apart.
    template <size_t count>
    float rasteriserPolynomial(float x, const float (&c)[count])
    {
        // With five coefficients, even becomes c0 + x2 (c2 + x2 c4) and odd becomes c1 + x2 c3.
        // Regrouping the terms is equal on paper but can change the last bits.
        const float x2 = x * x;
        float even = 0.0f, odd = 0.0f;
        bool haveEven = false, haveOdd = false;
        for (size_t i = count; i-- > 0;)
        {
            float& term = i % 2 == 0 ? even : odd;
            bool& have = i % 2 == 0 ? haveEven : haveOdd;
            term = have ? c[i] + x2 * term : c[i];
            have = true;
        }
        return haveOdd ? odd * x + even : even;
    }

    // Takes the exponent and mantissa straight from the bits: 8 has exponent field 130, so 3, and
    // mantissa 1, so y is 0 and the result is 3. The sign bit is masked away, so x should not be
    // negative, and 0 yields -127 rather than minus infinity.
    float rasteriserLog2(float x)
    {
        static const float coefficients[] = { 2.88539009343309178325f, 0.961791550404184197881f,
                                              0.577440339438736392009f, 0.403343858251329912514f,
                                              0.406718052498846252698f };
        uint32_t bits = 0;
        std::memcpy(&bits, &x, sizeof bits);
        const float exponent = (float) ((int) ((bits & 0x7f800000u) >> 23) - 127);
        const uint32_t mantissaBits = (bits & 0x007fffffu) | 0x3f800000u;
        float mantissa = 0.0f;
        std::memcpy(&mantissa, &mantissaBits, sizeof mantissa);
        const float y = (mantissa - 1.0f) / (mantissa + 1.0f);
        const float z = y * y;
        return std::fma(y, rasteriserPolynomial(z, coefficients), exponent);
    }

    float rasteriserExp2(float x)
    {
        static const float coefficients[] = { 0.999999925063526176901f, 0.693153073200168932794f,
                                              0.240153617044375388211f, 0.0558263180532956664775f,
                                              0.00898934009049466391101f, 0.00187757667519147912699f };
        // The limits keep the exponent field built below within 0..255. At the lower one whole
        // becomes -127, the field is 0 and the result is exactly 0.
        x = std::max(std::min(x, 128.0f), -126.99999f);
        float whole = (float) (int) x;
        // The cast cuts towards zero, so negative fractions need one step down to reach the floor:
        // -1.5 becomes -1, then -2, leaving fraction 0.5 and scale 0.25, about 0.354 in all.
        if (whole > x)
            whole -= 1.0f;
        const float fraction = x - whole;
        const uint32_t scaleBits = (uint32_t) ((int) whole + 127) << 23;
        float scale = 0.0f;
        std::memcpy(&scale, &scaleBits, sizeof scale);
        return scale * rasteriserPolynomial(fraction, coefficients);
    }

    float rasteriserPow(float x, float y) { return rasteriserExp2(rasteriserLog2(x) * y); }

    // The straight part covers bytes 0 to 10, since 0.04045 x 255 is about 10.3; from 11 on the
    // power is used.
    float decodeSrgb(float v) { return v <= 0.04045f ? v / 12.92f : rasteriserPow((v + 0.055f) / 1.055f, 2.4f); }

    float encodeSrgb(float v)
    {
        v = std::min(std::max(v, 0.0f), 1.0f);
        return v <= 0.0031308f ? v * 12.92f : 1.055f * rasteriserPow(v, 1.0f / 2.4f) - 0.055f;
    }

    // A cube root with a straight line near zero. Both pieces give about 0.2068966 at the
    // threshold, which is why labInverseF switches there; the constants of the two functions
    // belong together.
    float labF(float t) { return t > 0.008856452f ? rasteriserPow(t, 1.0f / 3.0f) : t * 7.787037f + 4.0f / 29.0f; }
    float labInverseF(float f) { return f > 0.2068966f ? f * f * f : (f - 4.0f / 29.0f) / 7.787037f; }


    // A rising function of 0..1 rounded to bytes, by the values where each
    // byte begins: exact without evaluating the function per pixel. A table
    // of where to start looking keeps the search to a step or two.
    class RisingByteCurve
    {
    public:
        // stored(v) is the byte a rising function stores for v of 0..1; each
        // byte's start is found by halving over the floats' bit patterns.
        template <typename Stored>
        explicit RisingByteCurve(Stored stored)
        {
            // Finds the smallest float for which stored reaches k. Bit patterns of non-negative
            // floats sort as their values do, so about 30 halvings cover 0..1. The value 1 is not
            // tested itself: the function has to reach 255 there.
            for (int k = 1; k < 256; ++k)
            {
                uint32_t low = 0, high = 0x3f800000u; // 0 and 1
                while (low < high)
                {
                    const uint32_t middle = low + (high - low) / 2;
                    float v = 0.0f;
                    std::memcpy(&v, &middle, sizeof v);
                    if (stored(v) >= k)
                        high = middle;
                    else
                        low = middle + 1;
                }
                std::memcpy(&starts[(size_t) k - 1], &low, sizeof low);
            }
            for (int bin = 0; bin <= binCount; ++bin)
            {
                // Counted a little below the bin's lower end, so that rounding
                // of the bin's index never skips a start.
                const float lower = ((float) bin - 0.5f) / (float) binCount;
                // The count of starts below lower is a byte no greater than the right one for any
                // value in this bin, so the lookup only has to step upwards.
                firstCandidate[(size_t) bin]
                    = (uint8_t) (std::lower_bound(starts.begin(), starts.end(), lower) - starts.begin());
            }
        }

        uint8_t operator()(float v) const
        {
            // Written as a negation so that NaN also returns 0 and does not reach the cast to an
            // index.
            if (! (v > 0.0f))
                return 0;
            // A value of 1 or more lands in bin 8192, which is why the table has binCount + 1
            // entries.
            int k = firstCandidate[(size_t) (std::min(v, 1.0f) * (float) binCount)];
            while (k < 255 && v >= starts[(size_t) k])
                ++k;
            return (uint8_t) k;
        }

    private:
        static constexpr int binCount = 8192;
        std::array<float, 255> starts {};
        std::array<uint8_t, binCount + 1> firstCandidate {};
    };

    struct Tables
    {
        float linear[256];
        float lightnessF[256]; // labF of the decoded grey byte
        // The byte of the sRGB encoding of a linear value.
        RisingByteCurve srgbByte { [](float v) { return (int) sxStoredByte(encodeSrgb(v)); } };

        Tables()
        {
            for (int i = 0; i < 256; ++i)
            {
                linear[i] = decodeSrgb(sxTexelValue(i));
                lightnessF[i] = labF(linear[i]);
            }
        }
    };

    // The static is built once, even if threads arrive together. Callers fetch the reference
    // before starting the bands, which then only read it.
    const Tables& tables()
    {
        static const Tables shared;
        return shared;
    }

    template <typename PixelBody>
    void forEachPixel(const cv::Mat& source, cv::Mat& destination, double workPerPixel, PixelBody body)
    {
        // Keeps the existing buffer when size and type already match, which is what lets source
        // and destination be the same four-byte image. A body must then read the input bytes it
        // needs before overwriting them.
        destination.create(source.size(), CV_8UC4);
        const int width = source.cols;
        forEachBand(source.rows, (double) width * workPerPixel, [&](int begin, int end) {
            for (int y = begin; y < end; ++y)
            {
                const uint8_t* in = source.ptr<uint8_t>(y);
                uint8_t* out = destination.ptr<uint8_t>(y);
                for (int x = 0; x < width * 4; x += 4)
                    body(in + x, out + x);
            }
        });
    }
}

void convertRgbToStrokeLab(const cv::Mat& source, cv::Mat& destination)
{
    using namespace tessarynCpuColour;
    const Tables& t = tables();
    forEachPixel(source, destination, 80.0, [&t](const uint8_t* in, uint8_t* out) {
        const float r = t.linear[in[1]], g = t.linear[in[2]], b = t.linear[in[3]];
        float xyz[3];
        for (int i = 0; i < 3; ++i)
            xyz[i] = (toXyz[i][0] * r + toXyz[i][1] * g + toXyz[i][2] * b) / white[i];
        const float fx = labF(xyz[0]), fy = labF(xyz[1]), fz = labF(xyz[2]);
        const float a = 500.0f * (fx - fy), bb = 200.0f * (fy - fz);
        out[0] = in[0];
        // Lightness is kept as the sRGB byte of Y, not as L*, so the way back can use the same
        // decoding table.
        out[1] = t.srgbByte(xyz[1]);
        // Stores a + 128 rounded and clamped, so 0 becomes 128 and 20.4 becomes 148; values beyond
        // about -128..127 are cut off.
        out[2] = sxStoredByte((a + 128.0f) / 255.0f);
        out[3] = sxStoredByte((bb + 128.0f) / 255.0f);
    });
}

void convertStrokeLabToRgb(const cv::Mat& source, cv::Mat& destination)
{
    using namespace tessarynCpuColour;
    const Tables& t = tables();
    forEachPixel(source, destination, 60.0, [&t](const uint8_t* in, uint8_t* out) {
        const float y = t.linear[in[1]];
        const float fy = t.lightnessF[in[1]];
        // The texel of 128 is 1028 / 2048, so a neutral byte gives 127.998 - 128, a tiny offset
        // rather than exactly 0.
        const float fx = fy + (sxTexelValue(in[2]) * 255.0f - 128.0f) / 500.0f;
        const float fz = fy - (sxTexelValue(in[3]) * 255.0f - 128.0f) / 200.0f;
        // Y comes directly from the table, avoiding a trip through the cube root and back. Colours
        // outside RGB are clamped later by srgbByte.
        const float xyz[3] = { labInverseF(fx) * white[0], y * white[1], labInverseF(fz) * white[2] };
        out[0] = in[0];
        for (int i = 0; i < 3; ++i)
            out[i + 1] = t.srgbByte(toLinear[i][0] * xyz[0] + toLinear[i][1] * xyz[1] + toLinear[i][2] * xyz[2]);
    });
}

void saturateContrastGammaInPlace(cv::Mat& image, float saturation, float contrast, float gamma,
                                  const float greyWeights[3])
{
    using namespace tessarynCpuColour;
    const float power = 1.0f / std::max(gamma, 0.01f);
    // Building the curve costs some 7,650 evaluations per call, whatever the image size. The test
    // for zero matters with small powers: the logarithm of 0 is -127 here, so a power of 0.01
    // would give about 0.41.
    const RisingByteCurve gammaByte([power](float v) { return (int) sxStoredByte(v > 0.0f ? rasteriserPow(v, power) : 0.0f); });
    const float w0 = greyWeights[0], w1 = greyWeights[1], w2 = greyWeights[2];
    const float* texel = sxTexelValues();
    forEachPixel(image, image, 40.0, [&](const uint8_t* in, uint8_t* out) {
        const float rgb[3] = { texel[in[1]], texel[in[2]], texel[in[3]] };
        const float grey = rgb[0] * w0 + rgb[1] * w1 + rgb[2] * w2;
        out[0] = in[0];
        for (int c = 0; c < 3; ++c)
        {
            // Saturation scales the distance from grey: 0 gives grey, 1 leaves the channel.
            // Clamping before contrast matters: 0.8 around grey 0.5 at saturation 2 is 1.1, and
            // goes on as 1.
            float v = std::min(std::max(grey + (rgb[c] - grey) * saturation, 0.0f), 1.0f);
            v = std::min(std::max((v - 0.5f) * contrast + 0.5f, 0.0f), 1.0f);
            out[c + 1] = gammaByte(v);
        }
    });
}
