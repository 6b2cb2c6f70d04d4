#include "imaging/blend/detail/SxMaskedBlendLanes.h"

#include "core/SxPixelOps.h"

#include <opencv2/core/hal/intrin.hpp>

namespace
{
    using cv::v_float32x4;
    using cv::v_int32x4;
    using cv::v_uint16x8;
    using cv::v_uint32x4;
    using cv::v_uint8x16;

    // The four channel planes of sixteen A, R, G, B pixels.
    struct PixelPlanes
    {
        v_uint8x16 channel[4];

        void load(const uint8_t* pixels) { cv::v_load_deinterleave(pixels, channel[0], channel[1], channel[2], channel[3]); }
        void store(uint8_t* pixels) const { cv::v_store_interleave(pixels, channel[0], channel[1], channel[2], channel[3]); }
    };

    // Truncated into 0..255, NaN to 0, as truncBlendByte.
    v_int32x4 truncatedByteLanes(const v_float32x4& v)
    {
        const v_float32x4 zero = cv::v_setzero_f32();
        const v_float32x4 clamped = cv::v_min(cv::v_max(v, zero), cv::v_setall_f32(255.0f));
        return cv::v_trunc(cv::v_select(v == v, clamped, zero));
    }

    v_float32x4 floatLanes(const v_uint32x4& v) { return cv::v_cvt_f32(cv::v_reinterpret_as_s32(v)); }

    // Four groups of four lanes, widened from sixteen bytes.
    struct QuarterLanes
    {
        v_float32x4 part[4];

        explicit QuarterLanes(const v_uint8x16& bytes)
        {
            v_uint16x8 low, high;
            cv::v_expand(bytes, low, high);
            v_uint32x4 q0, q1, q2, q3;
            cv::v_expand(low, q0, q1);
            cv::v_expand(high, q2, q3);
            part[0] = floatLanes(q0);
            part[1] = floatLanes(q1);
            part[2] = floatLanes(q2);
            part[3] = floatLanes(q3);
        }

        QuarterLanes(const v_uint16x8& low, const v_uint16x8& high)
        {
            v_uint32x4 q0, q1, q2, q3;
            cv::v_expand(low, q0, q1);
            cv::v_expand(high, q2, q3);
            part[0] = floatLanes(q0);
            part[1] = floatLanes(q1);
            part[2] = floatLanes(q2);
            part[3] = floatLanes(q3);
        }
    };

    v_uint8x16 packedBytes(const v_int32x4 (&parts)[4])
    {
        const cv::v_int16x8 low = cv::v_pack(parts[0], parts[1]);
        const cv::v_int16x8 high = cv::v_pack(parts[2], parts[3]);
        return cv::v_pack_u(low, high);
    }

    void productLanes(const v_uint8x16& base, const v_uint8x16& top, SxMultiplyRule rule, v_uint16x8& low, v_uint16x8& high)
    {
        v_uint16x8 b0, b1, t0, t1;
        cv::v_expand(base, b0, b1);
        cv::v_expand(top, t0, t1);
        low = cv::v_mul_wrap(b0, t0) >> 8;
        high = cv::v_mul_wrap(b1, t1) >> 8;
        if (rule == SxMultiplyRule::squared)
        {
            low = cv::v_mul_wrap(low, low) >> 8;
            high = cv::v_mul_wrap(high, high) >> 8;
        }
    }

    void multiplySixteen(uint8_t* d, const uint8_t* b, const uint8_t* t, const uint8_t* m, float opacity,
                         SxMultiplyRule rule)
    {
        PixelPlanes destination, base, top;
        destination.load(d);
        base.load(b);
        top.load(t);
        const QuarterLanes maskLanes(cv::v_load(m));
        const QuarterLanes topAlpha(top.channel[0]);
        const v_float32x4 opacityLanes = cv::v_setall_f32(opacity);
        const v_float32x4 full = cv::v_setall_f32(65535.0f);
        const v_float32x4 one = cv::v_setall_f32(1.0f);
        v_float32x4 w[4], keep[4];
        for (int q = 0; q < 4; ++q)
        {
            w[q] = maskLanes.part[q] * (topAlpha.part[q] * opacityLanes) / full;
            keep[q] = one - w[q];
        }

        PixelPlanes result;
        {
            const QuarterLanes dA(destination.channel[0]), bA(base.channel[0]);
            v_int32x4 mixed[4];
            for (int q = 0; q < 4; ++q)
                mixed[q] = truncatedByteLanes(dA.part[q] * keep[q] + bA.part[q] * w[q]);
            // Equal alphas stay as they are.
            result.channel[0] = cv::v_select(destination.channel[0] == base.channel[0], destination.channel[0], packedBytes(mixed));
        }
        for (int c = 1; c < 4; ++c)
        {
            v_uint16x8 low, high;
            productLanes(base.channel[c], top.channel[c], rule, low, high);
            const QuarterLanes dC(destination.channel[c]), product(low, high);
            v_int32x4 mixed[4];
            for (int q = 0; q < 4; ++q)
                mixed[q] = truncatedByteLanes(dC.part[q] * keep[q] + product.part[q] * w[q]);
            result.channel[c] = packedBytes(mixed);
        }
        result.store(d);
    }

    // floor(x / 255) for any 16-bit x.
    v_uint16x8 dividedBy255(const v_uint16x8& x) { return cv::v_mul_hi(x, cv::v_setall_u16(0x8081)) >> 7; }

    // (x + ((x + 128) >> 8) + 128) >> 8 for x up to 255 x 255.
    v_uint16x8 exactProductLanes(const v_uint16x8& x)
    {
        const v_uint16x8 half = cv::v_setall_u16(128);
        return (x + ((x + half) >> 8) + half) >> 8;
    }

    // The overlay of each base and top byte (overlayByte255).
    v_uint16x8 overlayLanes(const v_uint16x8& b, const v_uint16x8& c)
    {
        const v_uint16x8 full = cv::v_setall_u16(255);
        const v_uint16x8 dark = dividedBy255(cv::v_mul_wrap(b + b, c));
        const v_uint16x8 light = full - dividedBy255(cv::v_mul_wrap((full - b) + (full - b), full - c));
        return cv::v_select(b < cv::v_setall_u16(128), dark, light);
    }

    // One half (eight pixels) of the overlay put over the destination, the
    // integer over rule of SxOverRule::blend lane for lane.
    void overlayEight(v_uint16x8 (&d)[4], const v_uint16x8 (&b)[4], const v_uint16x8 (&t)[4], const v_uint16x8& m)
    {
        const v_uint16x8 full = cv::v_setall_u16(255);
        const v_uint16x8 zero = cv::v_setzero_u16();
        const v_uint16x8 s = exactProductLanes(cv::v_mul_wrap(exactProductLanes(cv::v_mul_wrap(b[0], t[0])), m));
        const v_uint16x8 cover = cv::v_mul_wrap(full - s, d[0]) + cv::v_setall_u16(128);
        const v_uint16x8 k = (cover + (cover >> 8)) >> 8;
        const v_uint16x8 out = s + k;

        v_uint32x4 outLow, outHigh;
        cv::v_expand(out, outLow, outHigh);
        const v_float32x4 reciprocalLow = cv::v_lut(SxOverRule::reciprocals.data(), cv::v_reinterpret_as_s32(outLow));
        const v_float32x4 reciprocalHigh = cv::v_lut(SxOverRule::reciprocals.data(), cv::v_reinterpret_as_s32(outHigh));

        const v_uint16x8 untouched = s == zero;
        const v_uint16x8 sourceOnly = k == zero;
        for (int c = 1; c < 4; ++c)
        {
            const v_uint16x8 colour = overlayLanes(b[c], t[c]);
            // At most 255 x out: within 16 bits.
            const v_uint16x8 sum = cv::v_mul_wrap(colour, s) + cv::v_mul_wrap(d[c], k);
            v_uint32x4 sumLow, sumHigh;
            cv::v_expand(sum, sumLow, sumHigh);
            const v_int32x4 low = cv::v_trunc(floatLanes(sumLow) * reciprocalLow);
            const v_int32x4 high = cv::v_trunc(floatLanes(sumHigh) * reciprocalHigh);
            const v_uint16x8 mixed = cv::v_reinterpret_as_u16(cv::v_pack(low, high));
            d[c] = cv::v_select(untouched, d[c], cv::v_select(sourceOnly, colour, mixed));
        }
        d[0] = cv::v_select(untouched, d[0], cv::v_select(sourceOnly, s, out));
    }

    void overlaySixteen(uint8_t* d, const uint8_t* b, const uint8_t* t, const uint8_t* m)
    {
        PixelPlanes destination, base, top;
        destination.load(d);
        base.load(b);
        top.load(t);
        v_uint16x8 dLow[4], dHigh[4], bLow[4], bHigh[4], tLow[4], tHigh[4], mLow, mHigh;
        for (int c = 0; c < 4; ++c)
        {
            cv::v_expand(destination.channel[c], dLow[c], dHigh[c]);
            cv::v_expand(base.channel[c], bLow[c], bHigh[c]);
            cv::v_expand(top.channel[c], tLow[c], tHigh[c]);
        }
        cv::v_expand(cv::v_load(m), mLow, mHigh);
        overlayEight(dLow, bLow, tLow, mLow);
        overlayEight(dHigh, bHigh, tHigh, mHigh);
        for (int c = 0; c < 4; ++c)
            destination.channel[c] = cv::v_pack(dLow[c], dHigh[c]);
        destination.store(d);
    }
}

int multiplyMaskedLanes(uint8_t* destination, const uint8_t* base, const uint8_t* top, const uint8_t* mask, int count,
                        float opacity, SxMultiplyRule rule)
{
    int x = 0;
    for (; x + 16 <= count; x += 16)
        multiplySixteen(destination + (size_t) x * 4, base + (size_t) x * 4, top + (size_t) x * 4, mask + x, opacity, rule);
    return x;
}

int overlayMaskedLanes(uint8_t* destination, const uint8_t* base, const uint8_t* top, const uint8_t* mask, int count)
{
    int x = 0;
    for (; x + 16 <= count; x += 16)
        overlaySixteen(destination + (size_t) x * 4, base + (size_t) x * 4, top + (size_t) x * 4, mask + x);
    return x;
}
