#pragma once

#include "imaging/effect/detail/SxTessarynCpuSampling.h"

#include <opencv2/core/hal/intrin.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// The steps of the colour conversions (SxTessarynCpuColour.cpp), each in two
// forms: one float at a time, the reference, which also runs a row's last
// pixels, and a vector of lanes at a time, which gives the same float in every
// lane by the same operations in the same order. The vectors are OpenCV's
// widest of the translation unit: four lanes in the baseline, eight or
// sixteen where a SIMD target's rows include this file inside their own
// namespace (SxTessarynCpuRowLoops.h), after the headers it includes.

namespace tessarynCpuColour
{
    using Floats = cv::v_float32;
    using Ints = cv::v_int32;

    inline Floats lanesOf(float value) { return cv::vx_setall_f32(value); }

    // Pixels of four bytes (A, R, G, B in memory), one 32-bit lane each.
    inline cv::v_uint32 loadPixels(const uint8_t* in) { return cv::v_reinterpret_as_u32(cv::vx_load(in)); }

    // Channel 0 (alpha) .. 3 (blue) of each pixel, 0..255.
    template <int channel>
    Ints channelOf(const cv::v_uint32& pixels)
    {
        return cv::v_reinterpret_as_s32((pixels >> (8 * channel)) & cv::vx_setall_u32(0xffu));
    }

    inline void storePixels(uint8_t* out, const cv::v_uint32& keptAlpha, const Ints& red, const Ints& green,
                            const Ints& blue)
    {
        const cv::v_uint32 colour = cv::v_reinterpret_as_u32((red << 8) | (green << 16) | (blue << 24));
        cv::v_store(out, cv::v_reinterpret_as_u8((keptAlpha & cv::vx_setall_u32(0xffu)) | colour));
    }

    // std::min(a, b) and std::max(a, b) in each lane, NaN and signed zeros
    // answered as they answer them (the vector min and max are not).
    inline Floats lanesMin(const Floats& a, const Floats& b) { return cv::v_select(b < a, b, a); }
    inline Floats lanesMax(const Floats& a, const Floats& b) { return cv::v_select(a < b, b, a); }

    // sxStoredByte of four floats.
    inline Ints storedBytes(const Floats& value)
    {
        const Floats scaled = lanesMin(lanesMax(value * lanesOf(255.0f), lanesOf(0.0f)), lanesOf(255.0f));
        return cv::v_trunc((scaled + lanesOf(12582912.0f)) - lanesOf(12582912.0f));
    }

    // The rasteriser's powers: 2^(y log2 x), each of its polynomial
    // approximations (log2 of degree 4 in the mantissa's (m - 1) / (m + 1)
    // squared, 2^x of degree 5 in the fraction), evaluated as it does:
    // even and odd terms apart.
    constexpr float log2Coefficients[] = { 2.88539009343309178325f, 0.961791550404184197881f,
                                           0.577440339438736392009f, 0.403343858251329912514f,
                                           0.406718052498846252698f };
    constexpr float exp2Coefficients[] = { 0.999999925063526176901f, 0.693153073200168932794f,
                                           0.240153617044375388211f, 0.0558263180532956664775f,
                                           0.00898934009049466391101f, 0.00187757667519147912699f };

    inline float coefficientOf(float c, float) { return c; }
    inline Floats coefficientOf(float c, const Floats&) { return lanesOf(c); }

    // Value is a float or Floats: the same operations either way.
    template <typename Value, size_t count>
    Value rasteriserPolynomial(const Value& x, const float (&c)[count])
    {
        const Value x2 = x * x;
        Value even = coefficientOf(0.0f, x), odd = coefficientOf(0.0f, x);
        bool haveEven = false, haveOdd = false;
        for (size_t i = count; i-- > 0;)
        {
            Value& term = i % 2 == 0 ? even : odd;
            bool& have = i % 2 == 0 ? haveEven : haveOdd;
            term = have ? coefficientOf(c[i], x) + x2 * term : coefficientOf(c[i], x);
            have = true;
        }
        return haveOdd ? odd * x + even : even;
    }

    inline float rasteriserLog2(float x)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &x, sizeof bits);
        const float exponent = (float) ((int) ((bits & 0x7f800000u) >> 23) - 127);
        const uint32_t mantissaBits = (bits & 0x007fffffu) | 0x3f800000u;
        float mantissa = 0.0f;
        std::memcpy(&mantissa, &mantissaBits, sizeof mantissa);
        const float y = (mantissa - 1.0f) / (mantissa + 1.0f);
        const float z = y * y;
        return std::fma(y, rasteriserPolynomial(z, log2Coefficients), exponent);
    }

    inline float rasteriserExp2(float x)
    {
        x = std::max(std::min(x, 128.0f), -126.99999f);
        float whole = (float) (int) x;
        if (whole > x)
            whole -= 1.0f;
        const float fraction = x - whole;
        const uint32_t scaleBits = (uint32_t) ((int) whole + 127) << 23;
        float scale = 0.0f;
        std::memcpy(&scale, &scaleBits, sizeof scale);
        return scale * rasteriserPolynomial(fraction, exp2Coefficients);
    }

    inline float rasteriserPow(float x, float y) { return rasteriserExp2(rasteriserLog2(x) * y); }

    // Whether each double is exactly halfway between two neighbouring floats
    // of the normal range: the 29 fraction bits a float drops are 1 followed
    // by zeros. All of them sit in the double's low word, so the answer is
    // in the even lanes of the words (little-endian); the odd lanes never
    // match.
    inline cv::v_uint32 halfwayBetweenFloats(const cv::v_float64& d)
    {
        const cv::v_uint32 lowWordMask = cv::v_reinterpret_as_u32(cv::vx_setall_u64(0x1fffffffull));
        const cv::v_uint32 halfway = cv::v_reinterpret_as_u32(cv::vx_setall_u64(0x0000000110000000ull));
        return (cv::v_reinterpret_as_u32(d) & lowWordMask) == halfway;
    }

    // std::fma(y, p, e) of four lanes without fused hardware, for whole
    // numbers e and results of the normal float range or 0. The product of
    // two floats is exact in double, so the sum in double is rounded once,
    // and its rounding to float is the fused answer unless it landed exactly
    // halfway between two floats, where the first rounding may have decided
    // the second: the rare groups with such a lane are done again by
    // std::fma.
    inline Floats fusedMultiplyAddOfWhole(const Floats& y, const Floats& p, const Floats& e)
    {
        const cv::v_float64 low = cv::v_cvt_f64(y) * cv::v_cvt_f64(p) + cv::v_cvt_f64(e);
        const cv::v_float64 high = cv::v_cvt_f64_high(y) * cv::v_cvt_f64_high(p) + cv::v_cvt_f64_high(e);
        if (! cv::v_check_any(halfwayBetweenFloats(low) | halfwayBetweenFloats(high)))
            return cv::v_cvt_f32(low, high);
        constexpr int lanes = Floats::nlanes;
        float ys[lanes], ps[lanes], es[lanes];
        cv::v_store(ys, y);
        cv::v_store(ps, p);
        cv::v_store(es, e);
        for (int lane = 0; lane < lanes; ++lane)
            ys[lane] = std::fma(ys[lane], ps[lane], es[lane]);
        return cv::vx_load(ys);
    }

    inline Floats rasteriserLog2(const Floats& x)
    {
        const cv::v_uint32 bits = cv::v_reinterpret_as_u32(x);
        const Ints biased = cv::v_reinterpret_as_s32((bits & cv::vx_setall_u32(0x7f800000u)) >> 23);
        const Floats exponent = cv::v_cvt_f32(biased - cv::vx_setall_s32(127));
        const Floats mantissa
            = cv::v_reinterpret_as_f32((bits & cv::vx_setall_u32(0x007fffffu)) | cv::vx_setall_u32(0x3f800000u));
        const Floats y = (mantissa - lanesOf(1.0f)) / (mantissa + lanesOf(1.0f));
        const Floats z = y * y;
        return fusedMultiplyAddOfWhole(y, rasteriserPolynomial(z, log2Coefficients), exponent);
    }

    inline Floats rasteriserExp2(Floats x)
    {
        x = lanesMax(lanesMin(x, lanesOf(128.0f)), lanesOf(-126.99999f));
        Floats whole = cv::v_cvt_f32(cv::v_trunc(x));
        whole = cv::v_select(whole > x, whole - lanesOf(1.0f), whole);
        const Floats fraction = x - whole;
        const Floats scale = cv::v_reinterpret_as_f32((cv::v_trunc(whole) + cv::vx_setall_s32(127)) << 23);
        return scale * rasteriserPolynomial(fraction, exp2Coefficients);
    }

    inline Floats rasteriserPow(const Floats& x, float y) { return rasteriserExp2(rasteriserLog2(x) * lanesOf(y)); }

    inline float decodeSrgb(float v)
    {
        return v <= 0.04045f ? v / 12.92f : rasteriserPow((v + 0.055f) / 1.055f, 2.4f);
    }

    inline float encodeSrgb(float v)
    {
        v = std::min(std::max(v, 0.0f), 1.0f);
        return v <= 0.0031308f ? v * 12.92f : 1.055f * rasteriserPow(v, 1.0f / 2.4f) - 0.055f;
    }

    constexpr float labLinearBelow = 0.008856452f;
    constexpr float labCubeAbove = 0.2068966f;

    inline float labF(float t) { return t > labLinearBelow ? rasteriserPow(t, 1.0f / 3.0f) : t * 7.787037f + 4.0f / 29.0f; }
    inline float labInverseF(float f) { return f > labCubeAbove ? f * f * f : (f - 4.0f / 29.0f) / 7.787037f; }

    inline Floats labF(const Floats& t)
    {
        return cv::v_select(t > lanesOf(labLinearBelow), rasteriserPow(t, 1.0f / 3.0f),
                            t * lanesOf(7.787037f) + lanesOf(4.0f / 29.0f));
    }

    inline Floats labInverseF(const Floats& f)
    {
        return cv::v_select(f > lanesOf(labCubeAbove), f * f * f,
                            (f - lanesOf(4.0f / 29.0f)) / lanesOf(7.787037f));
    }

    // A rising function of 0..1 rounded to bytes, by the values where each
    // byte begins: exact without evaluating the function per pixel. The byte
    // of v is the count of starts at or below v (0 for v of 0 and below, and
    // NaN). One value at a time, a table of where to start looking keeps the
    // search to a step or two; four at a time, bins even in the square root
    // of v (where the sRGB encoding and most powers are near straight) each
    // hold the count of starts below the bin and the first three inside it.
    class RisingByteCurve
    {
    public:
        // stored(v) is the byte a rising function stores for v of 0..1; each
        // byte's start is found by halving over the floats' bit patterns.
        template <typename Stored>
        explicit RisingByteCurve(Stored stored)
        {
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
            // No value reaches past the last byte: v >= NaN is false.
            starts[255] = std::numeric_limits<float>::quiet_NaN();
            for (int bin = 0; bin <= binCount; ++bin)
            {
                // Counted a little below the bin's lower end, so that rounding
                // of the bin's index never skips a start.
                const float lower = ((float) bin - 0.5f) / (float) binCount;
                firstCandidate[(size_t) bin]
                    = (uint8_t) (std::lower_bound(starts.begin(), starts.begin() + 255, lower) - starts.begin());
            }
            fillLaneBins();
        }

        uint8_t operator()(float v) const
        {
            if (! (v > 0.0f))
                return 0;
            int k = firstCandidate[(size_t) (std::min(v, 1.0f) * (float) binCount)];
            while (k < 255 && v >= starts[(size_t) k])
                ++k;
            return (uint8_t) k;
        }

        // The bytes of a vector of values.
        Ints operator()(const Floats& v) const
        {
            const Ints positive = cv::v_reinterpret_as_s32(v > lanesOf(0.0f));
            const Floats root = cv::v_sqrt(cv::v_min(v, lanesOf(1.0f)));
            const Ints bins = cv::v_trunc(root * lanesOf((float) laneBinCount)) & positive;
            Floats first, second, third, below;
            binsOf(bins, first, second, third, below);
            // A true comparison is -1 in every bit.
            Ints k = cv::v_reinterpret_as_s32(below) - cv::v_reinterpret_as_s32(v >= first)
                     - cv::v_reinterpret_as_s32(v >= second) - cv::v_reinterpret_as_s32(v >= third);
            if (cv::v_check_any(v >= third))
                k = countOnFrom(v, k);
            return k & positive;
        }

        // The least float of 0..1 stored as byte (1..255).
        float startOf(int byte) const { return starts[(size_t) byte - 1]; }

    private:
        static constexpr int binCount = 8192;
        static constexpr int laneBinCount = 2048;

        // Three starts inside a bin (NaN for those it lacks) and the count of
        // starts below it, as the bits of a float: one load a lane.
        struct LaneBin
        {
            float first;
            float second;
            float third;
            float below;
        };

        static int laneBinOf(float v) { return (int) (std::sqrt(std::min(v, 1.0f)) * (float) laneBinCount); }

        // The lane bins of each lane, as one vector of each field: four lanes
        // load a bin each and turn them over; wider ones gather each field.
        void binsOf(const Ints& bins, Floats& first, Floats& second, Floats& third, Floats& below) const
        {
            if constexpr (Floats::nlanes == 4)
            {
                int at[4];
                cv::v_store(at, bins);
                first = cv::vx_load(&laneBins[(size_t) at[0]].first);
                second = cv::vx_load(&laneBins[(size_t) at[1]].first);
                third = cv::vx_load(&laneBins[(size_t) at[2]].first);
                below = cv::vx_load(&laneBins[(size_t) at[3]].first);
                cv::v_transpose4x4(first, second, third, below, first, second, third, below);
            }
            else
            {
                const Ints field = bins << 2; // four floats a bin
                const float* fields = &laneBins[0].first;
                first = cv::v_lut(fields, field);
                second = cv::v_lut(fields + 1, field);
                third = cv::v_lut(fields + 2, field);
                below = cv::v_lut(fields + 3, field);
            }
        }

        void fillLaneBins()
        {
            int k = 0;
            for (int bin = 0; bin <= laneBinCount; ++bin)
            {
                const int below = k;
                float inside[3];
                for (float& start : inside)
                {
                    const bool inBin = k < 255 && laneBinOf(starts[(size_t) k]) <= bin;
                    start = inBin ? starts[(size_t) k] : starts[255];
                    k += inBin ? 1 : 0;
                }
                while (k < 255 && laneBinOf(starts[(size_t) k]) <= bin)
                    ++k; // more than three: the lookup counts on through starts
                LaneBin& entry = laneBins[(size_t) bin];
                entry.first = inside[0];
                entry.second = inside[1];
                entry.third = inside[2];
                std::memcpy(&entry.below, &below, sizeof below);
            }
        }

        // Counts on from k in each lane while v reaches the next start.
        Ints countOnFrom(const Floats& v, Ints k) const
        {
            for (;;)
            {
                const Floats past = v >= cv::v_lut(starts.data(), k);
                if (! cv::v_check_any(past))
                    return k;
                k -= cv::v_reinterpret_as_s32(past);
            }
        }

        std::array<float, 256> starts {};
        std::array<uint8_t, binCount + 1> firstCandidate {};
        std::array<LaneBin, laneBinCount + 1> laneBins {};
    };

    // sRGB primaries and their D65 white (the matrix's own, so greys are neutral).
    constexpr float toXyz[3][3] = { { 0.4124564f, 0.3575761f, 0.1804375f },
                                    { 0.2126729f, 0.7151522f, 0.0721750f },
                                    { 0.0193339f, 0.1191920f, 0.9503041f } };
    constexpr float toLinear[3][3] = { { 3.2404542f, -1.5371385f, -0.4985314f },
                                       { -0.9692660f, 1.8760108f, 0.0415560f },
                                       { 0.0556434f, -0.2040259f, 1.0572252f } };
    constexpr float white[3] = { 0.9504700f, 1.0000001f, 1.0888300f };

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

    // Made once, on first use.
    inline const Tables& tables()
    {
        static const Tables shared;
        return shared;
    }
}
