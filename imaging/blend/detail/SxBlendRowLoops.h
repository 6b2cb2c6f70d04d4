// The bodies of the rows of SxBlendRowKernels, on OpenCV's universal
// intrinsics at the width of the translation unit that includes this file
// (cv::v_uint8 and friends: 16, 32 or 64 bytes), with the per-pixel
// arithmetic of SxMaskedBlends.cpp lane for lane. Each target's file
// includes it once, inside a namespace of its own, after the OpenCV
// intrinsics, core/SxPixelOps.h and SxBlendRowKernels.h; rowKernels is its
// table.

using cv::v_float32;
using cv::v_int32;
using cv::v_uint16;
using cv::v_uint32;
using cv::v_uint8;

constexpr int pixelLanes = v_uint8::nlanes;

// The four channel planes of pixelLanes A, R, G, B pixels.
struct PixelPlanes
{
    // Index 0 is alpha and 1 to 3 are the colours; the loops that start at c = 1 rely on this
    // order.
    v_uint8 channel[4];

    void load(const uint8_t* pixels) { cv::v_load_deinterleave(pixels, channel[0], channel[1], channel[2], channel[3]); }
    void store(uint8_t* pixels) const { cv::v_store_interleave(pixels, channel[0], channel[1], channel[2], channel[3]); }
};

// Truncated into 0..255, NaN to 0, as truncBlendByte.
inline v_int32 truncatedByteLanes(const v_float32& v)
{
    const v_float32 zero = cv::vx_setzero_f32();
    const v_float32 clamped = cv::v_min(cv::v_max(v, zero), cv::vx_setall_f32(255.0f));
    // v == v fails only for NaN, so those lanes take zero instead of whatever min and max made of
    // them.
    return cv::v_trunc(cv::v_select(v == v, clamped, zero));
}

// The signed view keeps the value, as the inputs are widened from 8 or 16 bits and stay far below
// 2^31.
inline v_float32 floatLanes(const v_uint32& v) { return cv::v_cvt_f32(cv::v_reinterpret_as_s32(v)); }

// Four vectors of floats, widened from a vector of bytes.
struct QuarterLanes
{
    v_float32 part[4];

    // part[q] holds the pixels from q x pixelLanes / 4 onward, the order packedBytes puts back
    // together.
    explicit QuarterLanes(const v_uint8& bytes)
    {
        v_uint16 low, high;
        cv::v_expand(bytes, low, high);
        v_uint32 q0, q1, q2, q3;
        cv::v_expand(low, q0, q1);
        cv::v_expand(high, q2, q3);
        part[0] = floatLanes(q0);
        part[1] = floatLanes(q1);
        part[2] = floatLanes(q2);
        part[3] = floatLanes(q3);
    }

    QuarterLanes(const v_uint16& low, const v_uint16& high)
    {
        v_uint32 q0, q1, q2, q3;
        cv::v_expand(low, q0, q1);
        cv::v_expand(high, q2, q3);
        part[0] = floatLanes(q0);
        part[1] = floatLanes(q1);
        part[2] = floatLanes(q2);
        part[3] = floatLanes(q3);
    }
};

inline v_uint8 packedBytes(const v_int32 (&parts)[4])
{
    const cv::v_int16 low = cv::v_pack(parts[0], parts[1]);
    const cv::v_int16 high = cv::v_pack(parts[2], parts[3]);
    return cv::v_pack_u(low, high);
}

// The product fits 16 bits, being at most 255 x 255 = 65025. Base 200 and top 100 give 20000 >> 8
// = 78, and squared 78 x 78 = 6084 >> 8 = 23.
inline void productLanes(const v_uint8& base, const v_uint8& top, SxMultiplyRule rule, v_uint16& low, v_uint16& high)
{
    v_uint16 b0, b1, t0, t1;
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

// Loads all inputs before the single store, so the destination may be the very same row as base or
// top.
inline void multiplyStep(uint8_t* d, const uint8_t* b, const uint8_t* t, const uint8_t* m, float opacity,
                     SxMultiplyRule rule)
{
    PixelPlanes destination, base, top;
    destination.load(d);
    base.load(b);
    top.load(t);
    const QuarterLanes maskLanes(cv::vx_load(m));
    const QuarterLanes topAlpha(top.channel[0]);
    const v_float32 opacityLanes = cv::vx_setall_f32(opacity);
    const v_float32 full = cv::vx_setall_f32(65535.0f);
    const v_float32 one = cv::vx_setall_f32(1.0f);
    v_float32 w[4], keep[4];
    for (int q = 0; q < 4; ++q)
    {
        // The divisor is 65535, not 255 x 255, so mask and alpha 255 at opacity 1 weigh 65025 /
        // 65535, about 0.992. Regrouping the factors can change the float rounding and with it the
        // truncated byte.
        w[q] = maskLanes.part[q] * (topAlpha.part[q] * opacityLanes) / full;
        keep[q] = one - w[q];
    }

    PixelPlanes result;
    {
        // The weighted sum of two equal alphas can round to just under their value, and truncation
        // would then lose one; the select below prevents this.
        const QuarterLanes dA(destination.channel[0]), bA(base.channel[0]);
        v_int32 mixed[4];
        for (int q = 0; q < 4; ++q)
            mixed[q] = truncatedByteLanes(dA.part[q] * keep[q] + bA.part[q] * w[q]);
        // Equal alphas stay as they are.
        result.channel[0] = cv::v_select(destination.channel[0] == base.channel[0], destination.channel[0], packedBytes(mixed));
    }
    for (int c = 1; c < 4; ++c)
    {
        v_uint16 low, high;
        productLanes(base.channel[c], top.channel[c], rule, low, high);
        const QuarterLanes dC(destination.channel[c]), product(low, high);
        v_int32 mixed[4];
        for (int q = 0; q < 4; ++q)
            mixed[q] = truncatedByteLanes(dC.part[q] * keep[q] + product.part[q] * w[q]);
        result.channel[c] = packedBytes(mixed);
    }
    result.store(d);
}

// floor(x / 255) for any 16-bit x.
inline v_uint16 dividedBy255(const v_uint16& x) { return cv::v_mul_hi(x, cv::vx_setall_u16(0x8081)) >> 7; }

// (x + ((x + 128) >> 8) + 128) >> 8 for x up to 255 x 255.
inline v_uint16 exactProductLanes(const v_uint16& x)
{
    // Rounds x / 255 without dividing: 20000 gives (20000 + 78 + 128) >> 8 = 78. The largest sum,
    // 65025 + 254 + 128 = 65407, still fits 16 bits.
    const v_uint16 half = cv::vx_setall_u16(128);
    return (x + ((x + half) >> 8) + half) >> 8;
}

// The overlay of each base and top byte (overlayByte255).
inline v_uint16 overlayLanes(const v_uint16& b, const v_uint16& c)
{
    const v_uint16 full = cv::vx_setall_u16(255);
    // Base 100 and top 200 give 200 x 200 / 255 = 156; base 200 and top 100 give 255 - 110 x 155 /
    // 255 = 189. Both formulas run on all lanes, and the one that does not apply may wrap; the
    // select drops it.
    const v_uint16 dark = dividedBy255(cv::v_mul_wrap(b + b, c));
    const v_uint16 light = full - dividedBy255(cv::v_mul_wrap((full - b) + (full - b), full - c));
    return cv::v_select(b < cv::vx_setall_u16(128), dark, light);
}

// One half (pixelLanes / 2 pixels) of the overlay put over the destination, the
// integer over rule of SxOverRule::blend lane for lane.
inline void overlayHalf(v_uint16 (&d)[4], const v_uint16 (&b)[4], const v_uint16 (&t)[4], const v_uint16& m)
{
    const v_uint16 full = cv::vx_setall_u16(255);
    const v_uint16 zero = cv::vx_setzero_u16();
    const v_uint16 s = exactProductLanes(cv::v_mul_wrap(exactProductLanes(cv::v_mul_wrap(b[0], t[0])), m));
    // k is the destination alpha left under s, rounded: s = 128 over alpha 128 gives 127 x 128 +
    // 128 = 16384, so k = 64 and out = 192. As k is at most 255 - s, out stays within 255.
    const v_uint16 cover = cv::v_mul_wrap(full - s, d[0]) + cv::vx_setall_u16(128);
    const v_uint16 k = (cover + (cover >> 8)) >> 8;
    const v_uint16 out = s + k;

    v_uint32 outLow, outHigh;
    cv::v_expand(out, outLow, outHigh);
    // out is the table index. Where it is 0, s is 0 too, so the untouched select drops the value
    // computed from that entry.
    const v_float32 reciprocalLow = cv::v_lut(SxOverRule::reciprocals.data(), cv::v_reinterpret_as_s32(outLow));
    const v_float32 reciprocalHigh = cv::v_lut(SxOverRule::reciprocals.data(), cv::v_reinterpret_as_s32(outHigh));

    const v_uint16 untouched = s == zero;
    const v_uint16 sourceOnly = k == zero;
    for (int c = 1; c < 4; ++c)
    {
        const v_uint16 colour = overlayLanes(b[c], t[c]);
        // At most 255 x out: within 16 bits.
        const v_uint16 sum = cv::v_mul_wrap(colour, s) + cv::v_mul_wrap(d[c], k);
        v_uint32 sumLow, sumHigh;
        cv::v_expand(sum, sumLow, sumHigh);
        const v_int32 low = cv::v_trunc(floatLanes(sumLow) * reciprocalLow);
        const v_int32 high = cv::v_trunc(floatLanes(sumHigh) * reciprocalHigh);
        const v_uint16 mixed = cv::v_reinterpret_as_u16(cv::v_pack(low, high));
        // untouched is the outer select because s and k can both be 0, over a transparent
        // destination; the pixel then keeps its colour bytes.
        d[c] = cv::v_select(untouched, d[c], cv::v_select(sourceOnly, colour, mixed));
    }
    d[0] = cv::v_select(untouched, d[0], cv::v_select(sourceOnly, s, out));
}

inline void overlayStep(uint8_t* d, const uint8_t* b, const uint8_t* t, const uint8_t* m)
{
    PixelPlanes destination, base, top;
    destination.load(d);
    base.load(b);
    top.load(t);
    // The products need 16 bits, so each byte vector is split into two halves, which overlayHalf
    // updates in place.
    v_uint16 dLow[4], dHigh[4], bLow[4], bHigh[4], tLow[4], tHigh[4], mLow, mHigh;
    for (int c = 0; c < 4; ++c)
    {
        cv::v_expand(destination.channel[c], dLow[c], dHigh[c]);
        cv::v_expand(base.channel[c], bLow[c], bHigh[c]);
        cv::v_expand(top.channel[c], tLow[c], tHigh[c]);
    }
    cv::v_expand(cv::vx_load(m), mLow, mHigh);
    overlayHalf(dLow, bLow, tLow, mLow);
    overlayHalf(dHigh, bHigh, tHigh, mHigh);
    for (int c = 0; c < 4; ++c)
        destination.channel[c] = cv::v_pack(dLow[c], dHigh[c]);
    destination.store(d);
}

inline int multiplyMaskedRow(uint8_t* destination, const uint8_t* base, const uint8_t* top, const uint8_t* mask,
                             int count, float opacity, SxMultiplyRule rule)
{
    // x stops at the last whole vector: 100 pixels at 32 lanes give 96 and leave 4 to the caller,
    // and a count below pixelLanes gives 0.
    int x = 0;
    for (; x + pixelLanes <= count; x += pixelLanes)
        multiplyStep(destination + (size_t) x * 4, base + (size_t) x * 4, top + (size_t) x * 4, mask + x, opacity, rule);
    // Clears the upper halves of the vector registers on AVX targets, so that SSE code run
    // afterwards is not slowed down.
    cv::vx_cleanup();
    return x;
}

inline int overlayMaskedRow(uint8_t* destination, const uint8_t* base, const uint8_t* top, const uint8_t* mask, int count)
{
    int x = 0;
    for (; x + pixelLanes <= count; x += pixelLanes)
        overlayStep(destination + (size_t) x * 4, base + (size_t) x * 4, top + (size_t) x * 4, mask + x);
    cv::vx_cleanup();
    return x;
}

// const gives the table internal linkage, and the enclosing namespace keeps each target's inline
// rows distinct; under one shared name the linker could merge them and run wide instructions on a
// processor without them.
const SxBlendRowKernels rowKernels { multiplyMaskedRow, overlayMaskedRow };
