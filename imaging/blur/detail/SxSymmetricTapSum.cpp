#include "imaging/blur/detail/SxSymmetricTapSum.h"

#include <opencv2/core/hal/intrin.hpp>

namespace
{
    // The truncated quotient of sums below 2^24: the float estimate is off
    // by at most one either way, and one correction makes it exact.
    cv::v_int32x4 tapSumQuotient(const cv::v_uint32x4& sum, const cv::v_float32x4& reciprocal,
                                    const cv::v_int32x4& total)
    {
        const cv::v_int32x4 s = cv::v_reinterpret_as_s32(sum);
        cv::v_int32x4 q = cv::v_trunc(cv::v_cvt_f32(s) * reciprocal);
        const cv::v_int32x4 product = q * total;
        const cv::v_int32x4 one = cv::v_setall_s32(1);
        q -= one & (product > s);
        q += one & ((product + total) <= s);
        return q;
    }

    void tapSumSixteen(uint8_t* destination, const uint8_t* const* taps, const int32_t* weights, int n, int x,
                    const cv::v_float32x4& reciprocal, const cv::v_int32x4& total)
    {
        cv::v_uint16x8 low, high;
        cv::v_expand(cv::v_load(taps[n] + x), low, high);
        cv::v_uint32x4 a0, a1, a2, a3;
        const cv::v_uint16x8 centreWeight = cv::v_setall_u16((uint16_t) weights[0]);
        cv::v_mul_expand(low, centreWeight, a0, a1);
        cv::v_mul_expand(high, centreWeight, a2, a3);
        for (int k = 1; k <= n; ++k)
        {
            cv::v_uint16x8 leftLow, leftHigh, rightLow, rightHigh;
            cv::v_expand(cv::v_load(taps[n - k] + x), leftLow, leftHigh);
            cv::v_expand(cv::v_load(taps[n + k] + x), rightLow, rightHigh);
            const cv::v_uint16x8 w = cv::v_setall_u16((uint16_t) weights[k]);
            cv::v_uint32x4 p0, p1, p2, p3;
            cv::v_mul_expand(leftLow + rightLow, w, p0, p1);
            cv::v_mul_expand(leftHigh + rightHigh, w, p2, p3);
            a0 += p0;
            a1 += p1;
            a2 += p2;
            a3 += p3;
        }
        const cv::v_int16x8 first = cv::v_pack(tapSumQuotient(a0, reciprocal, total), tapSumQuotient(a1, reciprocal, total));
        const cv::v_int16x8 second = cv::v_pack(tapSumQuotient(a2, reciprocal, total), tapSumQuotient(a3, reciprocal, total));
        cv::v_store(destination + x, cv::v_pack_u(first, second));
    }
}

void symmetricTapSum(uint8_t* destination, const uint8_t* const* taps, const int32_t* weights, int halfWidth,
                     int count, int32_t total)
{
    const int n = halfWidth;
    int x = 0;
    const cv::v_float32x4 reciprocal = cv::v_setall_f32(1.0f / (float) total);
    const cv::v_int32x4 totalLanes = cv::v_setall_s32(total);
    for (; x + 16 <= count; x += 16)
        tapSumSixteen(destination, taps, weights, n, x, reciprocal, totalLanes);
    for (; x < count; ++x)
    {
        int32_t sum = weights[0] * taps[n][x];
        for (int k = 1; k <= n; ++k)
            sum += weights[k] * (taps[n - k][x] + taps[n + k][x]);
        destination[x] = (uint8_t) (sum / total);
    }
}
