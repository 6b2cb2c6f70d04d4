#pragma once

#include <opencv2/core/hal/intrin.hpp>

#include <cstdint>
#include <cstring>

// One output row of the moving-average shrink to exactly half of both sides:
// each channel of an output pixel is the rounded-down mean of the rounded-down
// means of the two pixel pairs it covers, which is what the two passes'
// truncated float quotients come to. Pixels are four bytes; top and bottom
// are the two source rows (2 x width pixels each). Written on OpenCV's
// width-agnostic intrinsics, one pixel a 32-bit lane.

// The bytewise floor of (a + b) / 2 of four bytes at once: no carry crosses a
// byte.
inline uint32_t sxHalvedBytes(uint32_t a, uint32_t b) noexcept
{
    return (a & b) + (((a ^ b) >> 1) & 0x7f7f7f7fu);
}

inline cv::v_uint32 sxHalvedBytes(const cv::v_uint32& a, const cv::v_uint32& b) noexcept
{
    return (a & b) + (cv::v_shr<1>(a ^ b) & cv::vx_setall_u32(0x7f7f7f7fu));
}

inline void sxHalveRow(uint8_t* out, const uint8_t* top, const uint8_t* bottom, int width) noexcept
{
    constexpr int lanes = cv::v_uint32::nlanes;
    int x = 0;
    for (; x + lanes <= width; x += lanes)
    {
        cv::v_uint32 topEven, topOdd, bottomEven, bottomOdd;
        cv::v_load_deinterleave(reinterpret_cast<const unsigned*>(top) + 2 * x, topEven, topOdd);
        cv::v_load_deinterleave(reinterpret_cast<const unsigned*>(bottom) + 2 * x, bottomEven, bottomOdd);
        cv::v_store(reinterpret_cast<unsigned*>(out) + x,
                    sxHalvedBytes(sxHalvedBytes(topEven, topOdd), sxHalvedBytes(bottomEven, bottomOdd)));
    }
    for (; x < width; ++x)
    {
        uint32_t p[4], result;
        std::memcpy(p, top + (size_t) x * 8, 8);
        std::memcpy(p + 2, bottom + (size_t) x * 8, 8);
        result = sxHalvedBytes(sxHalvedBytes(p[0], p[1]), sxHalvedBytes(p[2], p[3]));
        std::memcpy(out + (size_t) x * 4, &result, 4);
    }
}
