// The bodies of the rows of SxBlurRowKernels, on OpenCV's universal
// intrinsics at the width of the translation unit that includes this file
// (cv::v_uint8 and friends: 16, 32 or 64 bytes). Each target's file includes
// it once, inside a namespace of its own, after the OpenCV intrinsics and
// SxBlurRowKernels.h; rowKernels is its table. Integer arithmetic only, so
// the bytes do not depend on the width.

constexpr int byteLanes = cv::v_uint8::nlanes;

// The truncated quotient of sums below 2^24: the float estimate is off by at
// most one either way, and one correction makes it exact.
inline cv::v_int32 tapSumQuotient(const cv::v_uint32& sum, const cv::v_float32& reciprocal, const cv::v_int32& total)
{
    const cv::v_int32 s = cv::v_reinterpret_as_s32(sum);
    cv::v_int32 q = cv::v_trunc(cv::v_cvt_f32(s) * reciprocal);
    const cv::v_int32 product = q * total;
    const cv::v_int32 one = cv::vx_setall_s32(1);
    q -= one & (product > s);
    q += one & ((product + total) <= s);
    return q;
}

inline void tapSumStep(uint8_t* destination, const uint8_t* const* taps, const int32_t* weights, int n, int x,
                       const cv::v_float32& reciprocal, const cv::v_int32& total)
{
    cv::v_uint16 low, high;
    cv::v_expand(cv::vx_load(taps[n] + x), low, high);
    cv::v_uint32 a0, a1, a2, a3;
    const cv::v_uint16 centreWeight = cv::vx_setall_u16((uint16_t) weights[0]);
    cv::v_mul_expand(low, centreWeight, a0, a1);
    cv::v_mul_expand(high, centreWeight, a2, a3);
    for (int k = 1; k <= n; ++k)
    {
        cv::v_uint16 leftLow, leftHigh, rightLow, rightHigh;
        cv::v_expand(cv::vx_load(taps[n - k] + x), leftLow, leftHigh);
        cv::v_expand(cv::vx_load(taps[n + k] + x), rightLow, rightHigh);
        const cv::v_uint16 w = cv::vx_setall_u16((uint16_t) weights[k]);
        cv::v_uint32 p0, p1, p2, p3;
        cv::v_mul_expand(leftLow + rightLow, w, p0, p1);
        cv::v_mul_expand(leftHigh + rightHigh, w, p2, p3);
        a0 += p0;
        a1 += p1;
        a2 += p2;
        a3 += p3;
    }
    const cv::v_int16 first = cv::v_pack(tapSumQuotient(a0, reciprocal, total), tapSumQuotient(a1, reciprocal, total));
    const cv::v_int16 second = cv::v_pack(tapSumQuotient(a2, reciprocal, total), tapSumQuotient(a3, reciprocal, total));
    cv::v_store(destination + x, cv::v_pack_u(first, second));
}

inline void symmetricTapSumRow(uint8_t* destination, const uint8_t* const* taps, const int32_t* weights, int halfWidth,
                               int count, int32_t total)
{
    const int n = halfWidth;
    int x = 0;
    const cv::v_float32 reciprocal = cv::vx_setall_f32(1.0f / (float) total);
    const cv::v_int32 totalLanes = cv::vx_setall_s32(total);
    for (; x + byteLanes <= count; x += byteLanes)
        tapSumStep(destination, taps, weights, n, x, reciprocal, totalLanes);
    for (; x < count; ++x)
    {
        int32_t sum = weights[0] * taps[n][x];
        for (int k = 1; k <= n; ++k)
            sum += weights[k] * (taps[n - k][x] + taps[n + k][x]);
        destination[x] = (uint8_t) (sum / total);
    }
    cv::vx_cleanup();
}

inline void storeByteMeansRow(uint8_t* out, const int32_t* sums, int count, int32_t samples)
{
    constexpr int intLanes = cv::v_int32::nlanes;
    const cv::v_float32 reciprocal = cv::vx_setall_f32(1.0f / (float) samples);
    const cv::v_int32 total = cv::vx_setall_s32(samples);
    int i = 0;
    for (; i + byteLanes <= count; i += byteLanes)
    {
        cv::v_uint32 q[4];
        for (int k = 0; k < 4; ++k)
            q[k] = cv::v_reinterpret_as_u32(cv::vx_load(sums + i + k * intLanes));
        const cv::v_int16 first = cv::v_pack(tapSumQuotient(q[0], reciprocal, total), tapSumQuotient(q[1], reciprocal, total));
        const cv::v_int16 second = cv::v_pack(tapSumQuotient(q[2], reciprocal, total), tapSumQuotient(q[3], reciprocal, total));
        cv::v_store(out + i, cv::v_pack_u(first, second));
    }
    for (; i < count; ++i)
        out[i] = (uint8_t) (sums[i] / samples);
    cv::vx_cleanup();
}

// Plain loops: each target's compiler vectorises them at its own width.
template <typename Sum>
void addBytesToSums(Sum* __restrict sums, const uint8_t* __restrict bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        sums[i] = (Sum) (sums[i] + bytes[i]);
}

template <typename Sum>
void subtractBytesFromSums(Sum* __restrict sums, const uint8_t* __restrict bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        sums[i] = (Sum) (sums[i] - bytes[i]);
}

const SxBlurRowKernels rowKernels { symmetricTapSumRow, addBytesToSums<uint16_t>, subtractBytesFromSums<uint16_t>,
                                    addBytesToSums<int32_t>, subtractBytesFromSums<int32_t>, storeByteMeansRow };
