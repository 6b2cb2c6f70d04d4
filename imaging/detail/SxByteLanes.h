#pragma once

#include <opencv2/core/hal/intrin.hpp>

#include <cstdint>
#include <cstring>

// Four bytes widened to 32-bit lanes. OpenCV's v_load_expand_q reads them as
// one int through a cast pointer, which is undefined behaviour wherever the
// bytes do not start at a multiple of four (a pixel's channels, a row at an
// odd offset); the copy into an int of our own compiles to the same load.
inline cv::v_int32x4 sxLoadFourBytesWidened(const uint8_t* bytes)
{
    alignas(sizeof(int)) uint8_t word[sizeof(int)];
    std::memcpy(word, bytes, sizeof word);
    return cv::v_reinterpret_as_s32(cv::v_load_expand_q(word));
}
