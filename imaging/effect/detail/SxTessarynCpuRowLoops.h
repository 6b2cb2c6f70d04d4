// The bodies of the rows of SxTessarynCpuRowKernels, on OpenCV's universal
// intrinsics at the width of the translation unit that includes this file
// (cv::v_uint8 and friends: 16, 32 or 64 bytes). Each target's file includes
// it once, inside a namespace of its own, after the OpenCV intrinsics, the
// headers SxTessarynCpuColourLanes.h includes and, in the same namespace,
// SxTessarynCpuColourLanes.h itself (whose tables each target makes for
// itself); rowKernels is its table.
//
// Every lane gets the operations the scalar routines (SxTessarynCpuSampling.h
// and each row's own one-pixel routine) do, in their order, so the bytes do
// not depend on the width; the targets compile without contracting products into fused
// multiply-adds, as the baseline (which has none) does.

using Bytes = cv::v_uint8;
using Words = cv::v_uint16;
using Floats = cv::v_float32;

constexpr int byteLanes = Bytes::nlanes;
constexpr int floatLanes = Floats::nlanes;

// sxRoundToNormalHalf of each lane.
inline Floats roundToNormalHalf(const Floats& value)
{
    const cv::v_uint32 bits = cv::v_reinterpret_as_u32(value);
    const cv::v_uint32 odd = (bits >> 13) & cv::vx_setall_u32(1u);
    return cv::v_reinterpret_as_f32((bits + cv::vx_setall_u32(0x0fffu) + odd) & cv::vx_setall_u32(0xffffe000u));
}

// sxTexelValue of each lane's byte, computed as its table is made.
inline Floats texelsOf(const cv::v_uint32& bytes)
{
    const Floats value = cv::v_cvt_f32(cv::v_reinterpret_as_s32(bytes)) * cv::vx_setall_f32((float) (1.0 / 255.0));
    return cv::v_reinterpret_as_f32(cv::v_reinterpret_as_u32(value) & cv::vx_setall_u32(0xffffe000u));
}

// sxMixBytes in 16-bit lanes: a + ((b - a) x w + 128) >> 8 is
// (a x (256 - w) + b x w + 128) >> 8, whose terms stay within 255 x 256 +
// 128.
struct LaneWeight
{
    explicit LaneWeight(int weight)
        : keep(cv::vx_setall_u16((uint16_t) (256 - weight))), take(cv::vx_setall_u16((uint16_t) weight))
    {
    }
    Words keep, take;
};

inline Words mixWords(const Words& a, const Words& b, const LaneWeight& weight)
{
    return (cv::v_mul_wrap(a, weight.keep) + cv::v_mul_wrap(b, weight.take) + cv::vx_setall_u16(128)) >> 8;
}

// The mixes of a vector of bytes of each row, as two halves of words.
inline void mixStep(const uint8_t* first, const uint8_t* second, const LaneWeight& weight, Words& low, Words& high)
{
    Words firstLow, firstHigh, secondLow, secondHigh;
    cv::v_expand(cv::vx_load(first), firstLow, firstHigh);
    cv::v_expand(cv::vx_load(second), secondLow, secondHigh);
    low = mixWords(firstLow, secondLow, weight);
    high = mixWords(firstHigh, secondHigh, weight);
}

// The texels of a vector of bytes held as two halves of words, as four
// vectors of floats in the bytes' order.
inline void texelsOfHalves(const Words& low, const Words& high, Floats (&texels)[4])
{
    cv::v_uint32 quarters[4];
    cv::v_expand(low, quarters[0], quarters[1]);
    cv::v_expand(high, quarters[2], quarters[3]);
    for (int k = 0; k < 4; ++k)
        texels[k] = texelsOf(quarters[k]);
}

inline void texelsOfStep(const uint8_t* bytes, Floats (&texels)[4])
{
    Words low, high;
    cv::v_expand(cv::vx_load(bytes), low, high);
    texelsOfHalves(low, high, texels);
}

// A float vector's worth of bytes at any address, widened to 32-bit lanes:
// OpenCV's 128-bit load reads one int through a cast pointer, undefined
// behaviour where the bytes do not start at a multiple of four, so it loads
// from a copy of our own.
inline cv::v_int32 loadBytesWidened(const uint8_t* bytes)
{
    alignas(16) uint8_t copy[floatLanes];
    std::memcpy(copy, bytes, sizeof copy);
    return cv::v_reinterpret_as_s32(cv::vx_load_expand_q(copy));
}

// A pair's term of a blur sum: (before + after) x weight, each rounded to a
// half; by a weight of 1 the product and its rounding change nothing and are
// skipped.
inline Floats pairTerm(const Floats& before, const Floats& after, bool unitWeight, const Floats& weight)
{
    const Floats pair = roundToNormalHalf(before + after);
    return unitWeight ? pair : roundToNormalHalf(pair * weight);
}

// sxStoredByte(sum / divisor) of a step's sums: cv::v_round rounds to the
// nearest, ties to even, as sxStoredByte.
inline void storeDividedStep(uint8_t* out, const Floats (&sums)[4], const Floats& divisor)
{
    const Floats zero = cv::vx_setzero_f32(), top = cv::vx_setall_f32(255.0f);
    cv::v_int32 level[4];
    for (int k = 0; k < 4; ++k)
        level[k] = cv::v_round(cv::v_min(cv::v_max(sums[k] / divisor * top, zero), top));
    cv::v_store(out, cv::v_pack_u(cv::v_pack(level[0], level[1]), cv::v_pack(level[2], level[3])));
}

void setHalfCentreRow(float* sums, const uint8_t* centre, float centreWeight, int count)
{
    const float* texel = sxTexelValues();
    const Floats weight = cv::vx_setall_f32(centreWeight);
    int i = 0;
    for (; i + byteLanes <= count; i += byteLanes)
    {
        Floats texels[4];
        texelsOfStep(centre + i, texels);
        for (int k = 0; k < 4; ++k)
            cv::v_store(sums + i + floatLanes * k, roundToNormalHalf(texels[k] * weight));
    }
    for (; i < count; ++i)
        sums[i] = sxRoundToNormalHalf(texel[centre[i]] * centreWeight);
}

void storeDividedRow(uint8_t* out, const float* sums, float divisor, int count)
{
    const Floats d = cv::vx_setall_f32(divisor);
    int i = 0;
    for (; i + byteLanes <= count; i += byteLanes)
    {
        Floats step[4];
        for (int k = 0; k < 4; ++k)
            step[k] = cv::vx_load(sums + i + floatLanes * k);
        storeDividedStep(out + i, step, d);
    }
    for (; i < count; ++i)
        out[i] = sxStoredByte(sums[i] / divisor);
}

void storeHalfTapSumsRow(uint8_t* out, const uint8_t* centre, float centreWeight, const float* const* before,
                         const float* const* after, const float* pairWeights, int pairCount, float divisor, int count)
{
    const float* texel = sxTexelValues();
    const Floats d = cv::vx_setall_f32(divisor), centreLanes = cv::vx_setall_f32(centreWeight);
    int i = 0;
    for (; i + byteLanes <= count; i += byteLanes)
    {
        Floats sums[4];
        texelsOfStep(centre + i, sums);
        for (int k = 0; k < 4; ++k)
            sums[k] = roundToNormalHalf(sums[k] * centreLanes);
        for (int p = 0; p < pairCount; ++p)
        {
            const float* b = before[p] + i;
            const float* a = after[p] + i;
            const bool unitWeight = pairWeights[p] == 1.0f;
            const Floats weight = cv::vx_setall_f32(pairWeights[p]);
            for (int k = 0; k < 4; ++k)
                sums[k] = sums[k]
                          + pairTerm(cv::vx_load(b + floatLanes * k), cv::vx_load(a + floatLanes * k), unitWeight,
                                     weight);
        }
        storeDividedStep(out + i, sums, d);
    }
    for (; i < count; ++i)
    {
        float sum = sxRoundToNormalHalf(texel[centre[i]] * centreWeight);
        for (int p = 0; p < pairCount; ++p)
            sum += sxRoundToNormalHalf(sxRoundToNormalHalf(before[p][i] + after[p][i]) * pairWeights[p]);
        out[i] = sxStoredByte(sum / divisor);
    }
}

void mixTexelRow(float* texels, const uint8_t* first, const uint8_t* second, int weight, int count)
{
    const float* texel = sxTexelValues();
    const LaneWeight lanes(weight);
    int i = 0;
    for (; i + byteLanes <= count; i += byteLanes)
    {
        Words low, high;
        mixStep(first + i, second + i, lanes, low, high);
        Floats step[4];
        texelsOfHalves(low, high, step);
        for (int k = 0; k < 4; ++k)
            cv::v_store(texels + i + floatLanes * k, step[k]);
    }
    // A float vector's worth of bytes at a time, then single bytes.
    const cv::v_int32 weightLanes = cv::vx_setall_s32(weight), rounding = cv::vx_setall_s32(128);
    for (; i + floatLanes <= count; i += floatLanes)
    {
        const cv::v_int32 a = loadBytesWidened(first + i);
        const cv::v_int32 b = loadBytesWidened(second + i);
        const cv::v_int32 mixed = a + (((b - a) * weightLanes + rounding) >> 8);
        cv::v_store(texels + i, texelsOf(cv::v_reinterpret_as_u32(mixed)));
    }
    for (; i < count; ++i)
        texels[i] = texel[sxMixBytes(first[i], second[i], weight)];
}

void addHalfTexelPairRow(float* sums, const float* before, const float* after, float pairWeight, int count)
{
    const bool unitWeight = pairWeight == 1.0f;
    const Floats weight = cv::vx_setall_f32(pairWeight);
    int i = 0;
    for (; i + floatLanes <= count; i += floatLanes)
    {
        const Floats term = pairTerm(cv::vx_load(before + i), cv::vx_load(after + i), unitWeight, weight);
        cv::v_store(sums + i, cv::vx_load(sums + i) + term);
    }
    for (; i < count; ++i)
        sums[i] += sxRoundToNormalHalf(sxRoundToNormalHalf(before[i] + after[i]) * pairWeight);
}

void mixBytesRow(uint8_t* out, const uint8_t* first, const uint8_t* second, int weight, int count)
{
    const LaneWeight lanes(weight);
    int i = 0;
    for (; i + byteLanes <= count; i += byteLanes)
    {
        Words low, high;
        mixStep(first + i, second + i, lanes, low, high);
        cv::v_store(out + i, cv::v_pack(low, high));
    }
    for (; i < count; ++i)
        out[i] = (uint8_t) sxMixBytes(first[i], second[i], weight);
}

void storeBilinearMeansRow(uint8_t* out, const uint8_t* centre, const uint8_t* const* upper,
                           const uint8_t* const* lower, const int* weights, int pairCount, float divisor, int count)
{
    const float* texel = sxTexelValues();
    const Floats d = cv::vx_setall_f32(divisor);
    int i = 0;
    for (; i + byteLanes <= count; i += byteLanes)
    {
        Floats sums[4];
        texelsOfStep(centre + i, sums);
        for (int p = 0; p < pairCount; ++p)
        {
            Floats reads[2][4];
            for (int r = 0; r < 2; ++r)
            {
                const int read = 2 * p + r;
                Words low, high;
                mixStep(upper[read] + i, lower[read] + i, LaneWeight(weights[read]), low, high);
                texelsOfHalves(low, high, reads[r]);
            }
            for (int k = 0; k < 4; ++k)
                sums[k] = sums[k] + (reads[0][k] + reads[1][k]);
        }
        storeDividedStep(out + i, sums, d);
    }
    for (; i < count; ++i)
    {
        float sum = texel[centre[i]];
        for (int p = 0; p < pairCount; ++p)
            sum += texel[sxMixBytes(upper[2 * p][i], lower[2 * p][i], weights[2 * p])]
                   + texel[sxMixBytes(upper[2 * p + 1][i], lower[2 * p + 1][i], weights[2 * p + 1])];
        out[i] = sxStoredByte(sum / divisor);
    }
}

// The four quarters of a vector of bytes as texels.
inline void texelsOfBytes(const Bytes& bytes, Floats (&texels)[4])
{
    Words low, high;
    cv::v_expand(bytes, low, high);
    texelsOfHalves(low, high, texels);
}

// sxStoredByte of four vectors of floats, packed into a vector of bytes.
inline Bytes storedBytesOf(const Floats (&values)[4])
{
    const Floats zero = cv::vx_setzero_f32(), top = cv::vx_setall_f32(255.0f);
    cv::v_int32 level[4];
    for (int k = 0; k < 4; ++k)
        level[k] = cv::v_round(cv::v_min(cv::v_max(values[k] * top, zero), top));
    return cv::v_pack_u(cv::v_pack(level[0], level[1]), cv::v_pack(level[2], level[3]));
}

// std::max(a, b) in each lane, as it answers.
inline Floats laneMax(const Floats& a, const Floats& b) { return cv::v_select(a < b, b, a); }

// sxStoredByte(value + (value - blurred) x amount) of a vector of colour
// bytes, value and blurred their texels.
inline Bytes sharpenStep(const Bytes& sharp, const Bytes& blurred, const Floats& amount)
{
    Floats value[4], under[4], sharpened[4];
    texelsOfBytes(sharp, value);
    texelsOfBytes(blurred, under);
    for (int k = 0; k < 4; ++k)
        sharpened[k] = value[k] + (value[k] - under[k]) * amount;
    return storedBytesOf(sharpened);
}

void combineUnsharpPixel(uint8_t* result, const uint8_t* sharp, const uint8_t* blurred, int blurredChannels,
                         const float* amounts)
{
    const float* texel = sxTexelValues();
    result[0] = sharp[0];
    for (int c = 0; c < 3; ++c)
    {
        const float value = texel[sharp[1 + c]];
        const float under = c < blurredChannels ? texel[blurred[c]] : value;
        result[1 + c] = sxStoredByte(value + (value - under) * amounts[c]);
    }
}

// A byte b of 0..255 stored again from its texel is b (sxStoredByte of
// sxTexelValue): colour bytes left unblurred come through unchanged, so they
// are copied.
void combineUnsharpRow(uint8_t* result, const uint8_t* sharp, const uint8_t* blurred, int blurredChannels,
                       const float* amounts, int width)
{
    const Floats amountLanes[3] = { cv::vx_setall_f32(amounts[0]), cv::vx_setall_f32(amounts[1]),
                                    cv::vx_setall_f32(amounts[2]) };
    int x = 0;
    for (; x + byteLanes <= width; x += byteLanes)
    {
        Bytes alpha, colour[3], under[3];
        cv::v_load_deinterleave(sharp + 4 * x, alpha, colour[0], colour[1], colour[2]);
        if (blurredChannels == 3)
            cv::v_load_deinterleave(blurred + 3 * x, under[0], under[1], under[2]);
        else
            under[0] = cv::vx_load(blurred + x);
        Bytes out[3] = { colour[0], colour[1], colour[2] };
        for (int c = 0; c < blurredChannels; ++c)
            out[c] = sharpenStep(colour[c], under[c], amountLanes[c]);
        cv::v_store_interleave(result + 4 * x, alpha, out[0], out[1], out[2]);
    }
    for (; x < width; ++x)
        combineUnsharpPixel(result + 4 * x, sharp + 4 * x, blurred + blurredChannels * x, blurredChannels, amounts);
}

// max(base, top x strength) with the top's alpha, mixed toward the top by
// its transparency. Where the top is opaque and strength 1 this is the larger
// byte, which the general sum gives as well (its mix is by 0, and a byte
// stored from its texel is the byte).
void lightenPixel(uint8_t* base, const uint8_t* top, float strength)
{
    const float* texel = sxTexelValues();
    if (top[0] == 255 && strength == 1.0f)
    {
        base[0] = 255;
        for (int c = 1; c < 4; ++c)
            base[c] = std::max(base[c], top[c]);
        return;
    }
    const float towardTop = 1.0f - texel[top[0]];
    for (int c = 1; c < 4; ++c)
    {
        const float over = texel[top[c]];
        const float lightened = std::max(texel[base[c]], over * strength);
        base[c] = sxStoredByte(lightened + (over - lightened) * towardTop);
    }
    base[0] = top[0];
}

void lightenRow(uint8_t* base, const uint8_t* top, float strength, int width)
{
    const Floats strengthLanes = cv::vx_setall_f32(strength), one = cv::vx_setall_f32(1.0f);
    int x = 0;
    for (; x + byteLanes <= width; x += byteLanes)
    {
        Bytes baseBytes[4], topBytes[4];
        cv::v_load_deinterleave(base + 4 * x, baseBytes[0], baseBytes[1], baseBytes[2], baseBytes[3]);
        cv::v_load_deinterleave(top + 4 * x, topBytes[0], topBytes[1], topBytes[2], topBytes[3]);
        Floats towardTop[4];
        texelsOfBytes(topBytes[0], towardTop);
        for (int k = 0; k < 4; ++k)
            towardTop[k] = one - towardTop[k];
        for (int c = 1; c < 4; ++c)
        {
            Floats under[4], over[4], mixed[4];
            texelsOfBytes(baseBytes[c], under);
            texelsOfBytes(topBytes[c], over);
            for (int k = 0; k < 4; ++k)
            {
                const Floats lightened = laneMax(under[k], over[k] * strengthLanes);
                mixed[k] = lightened + (over[k] - lightened) * towardTop[k];
            }
            baseBytes[c] = storedBytesOf(mixed);
        }
        cv::v_store_interleave(base + 4 * x, topBytes[0], baseBytes[1], baseBytes[2], baseBytes[3]);
    }
    for (; x < width; ++x)
        lightenPixel(base + 4 * x, top + 4 * x, strength);
}

namespace tessarynCpuColour
{
    void rgbToStrokeLabPixel(uint8_t* out, const uint8_t* in)
    {
        const Tables& t = tables();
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
    }

    void rgbToStrokeLabRow(uint8_t* out, const uint8_t* in, int width)
    {
        const Tables& t = tables();
        int x = 0;
        for (; x + Floats::nlanes <= width; x += Floats::nlanes)
        {
            const cv::v_uint32 pixels = loadPixels(in + 4 * x);
            const Floats r = cv::v_lut(t.linear, channelOf<1>(pixels));
            const Floats g = cv::v_lut(t.linear, channelOf<2>(pixels));
            const Floats b = cv::v_lut(t.linear, channelOf<3>(pixels));
            Floats xyz[3];
            for (int i = 0; i < 3; ++i)
                xyz[i] = (lanesOf(toXyz[i][0]) * r + lanesOf(toXyz[i][1]) * g + lanesOf(toXyz[i][2]) * b)
                         / lanesOf(white[i]);
            const Floats fx = labF(xyz[0]), fy = labF(xyz[1]), fz = labF(xyz[2]);
            const Floats a = lanesOf(500.0f) * (fx - fy), bb = lanesOf(200.0f) * (fy - fz);
            storePixels(out + 4 * x, pixels, t.srgbByte(xyz[1]), storedBytes((a + lanesOf(128.0f)) / lanesOf(255.0f)),
                        storedBytes((bb + lanesOf(128.0f)) / lanesOf(255.0f)));
        }
        for (; x < width; ++x)
            rgbToStrokeLabPixel(out + 4 * x, in + 4 * x);
    }

    void strokeLabToRgbPixel(uint8_t* out, const uint8_t* in)
    {
        const Tables& t = tables();
        const float y = t.linear[in[1]];
        const float fy = t.lightnessF[in[1]];
        const float fx = fy + (sxTexelValue(in[2]) * 255.0f - 128.0f) / 500.0f;
        const float fz = fy - (sxTexelValue(in[3]) * 255.0f - 128.0f) / 200.0f;
        const float xyz[3] = { labInverseF(fx) * white[0], y * white[1], labInverseF(fz) * white[2] };
        out[0] = in[0];
        for (int i = 0; i < 3; ++i)
            out[i + 1] = t.srgbByte(toLinear[i][0] * xyz[0] + toLinear[i][1] * xyz[1] + toLinear[i][2] * xyz[2]);
    }

    void strokeLabToRgbRow(uint8_t* out, const uint8_t* in, int width)
    {
        const Tables& t = tables();
        int x = 0;
        for (; x + Floats::nlanes <= width; x += Floats::nlanes)
        {
            const cv::v_uint32 pixels = loadPixels(in + 4 * x);
            const Ints lightness = channelOf<1>(pixels);
            const Floats y = cv::v_lut(t.linear, lightness);
            const Floats fy = cv::v_lut(t.lightnessF, lightness);
            const Floats fx
                = fy + (texelsOf(cv::v_reinterpret_as_u32(channelOf<2>(pixels))) * lanesOf(255.0f) - lanesOf(128.0f))
                           / lanesOf(500.0f);
            const Floats fz
                = fy - (texelsOf(cv::v_reinterpret_as_u32(channelOf<3>(pixels))) * lanesOf(255.0f) - lanesOf(128.0f))
                           / lanesOf(200.0f);
            const Floats xyz[3] = { labInverseF(fx) * lanesOf(white[0]), y * lanesOf(white[1]),
                                    labInverseF(fz) * lanesOf(white[2]) };
            Ints rgb[3];
            for (int i = 0; i < 3; ++i)
                rgb[i] = t.srgbByte(lanesOf(toLinear[i][0]) * xyz[0] + lanesOf(toLinear[i][1]) * xyz[1]
                                    + lanesOf(toLinear[i][2]) * xyz[2]);
            storePixels(out + 4 * x, pixels, rgb[0], rgb[1], rgb[2]);
        }
        for (; x < width; ++x)
            strokeLabToRgbPixel(out + 4 * x, in + 4 * x);
    }
}

const SxTessarynCpuRowKernels rowKernels { &setHalfCentreRow, &addHalfTexelPairRow, &storeHalfTapSumsRow,
                                           &mixTexelRow,      &storeDividedRow,     &mixBytesRow,
                                           &storeBilinearMeansRow, &combineUnsharpRow,   &lightenRow,
                                           &tessarynCpuColour::rgbToStrokeLabRow,
                                           &tessarynCpuColour::strokeLabToRgbRow };
