/*
 * Turns masks and colour images into threshold and saliency maps. The Otsu path counts the mask's
 * bytes into a histogram, scans it once for the best split level and hands that level to OpenCV,
 * which rewrites the mask in place. The saliency path works on a private Lab copy of the source
 * and writes the destination only at the end, so an early return leaves it unchanged and it may be
 * the same image as the source.
 */
#include "imaging/mask/SxThresholdMaps.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/blur/SxFractionalBlur.h"
#include "imaging/colour/SxLabImages.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace thresholdMapsDetail
{
    using Histogram = std::array<int64_t, 256>;

    // Reads the pixels as one run of width x height bytes, so it relies on rows without padding.
    Histogram maskHistogram(const SxImageAlphaByte& mask)
    {
        // Four interleaved 32-bit counters, fed eight bytes a load, keep runs
        // of one value from stalling on the same counter; chunks keep the
        // counters from overflowing.
        std::array<std::array<uint32_t, 256>, 4> partial {};
        Histogram h {};
        const size_t count = (size_t) mask.width * (size_t) mask.height;
        const uint8_t* p = mask.pixels;
        // Even if all 2^30 bytes of a chunk fell on one counter, it would stay below the 32-bit
        // limit.
        constexpr size_t chunk = (size_t) 1 << 30;
        for (size_t start = 0; start < count; start += chunk)
        {
            const size_t end = std::min(count, start + chunk);
            size_t i = start;
            for (; i + 8 <= end; i += 8)
            {
                // The copy through memcpy allows a load from any alignment. Byte order only
                // decides which of the four tables counts a byte, not the total.
                uint64_t word;
                std::memcpy(&word, p + i, 8);
                ++partial[0][word & 0xff];
                ++partial[1][(word >> 8) & 0xff];
                ++partial[2][(word >> 16) & 0xff];
                ++partial[3][(word >> 24) & 0xff];
                ++partial[0][(word >> 32) & 0xff];
                ++partial[1][(word >> 40) & 0xff];
                ++partial[2][(word >> 48) & 0xff];
                ++partial[3][word >> 56];
            }
            for (; i < end; ++i)
                ++partial[0][p[i]];
            // Emptying the counters into the 64-bit totals after each chunk lets the next one
            // start from zero.
            for (int v = 0; v < 256; ++v)
                for (auto& counts : partial)
                {
                    h[(size_t) v] += counts[(size_t) v];
                    counts[(size_t) v] = 0;
                }
        }
        return h;
    }
}

int otsuLevel(const SxImageAlphaByte& mask)
{
    if (! mask.isValid())
        return 0;
    const thresholdMapsDetail::Histogram h = thresholdMapsDetail::maskHistogram(mask);
    int64_t total = 0;
    double sum = 0.0;
    for (int i = 0; i < 256; ++i)
    {
        total += h[(size_t) i];
        sum += (double) i * (double) h[(size_t) i];
    }
    int64_t w0 = 0;
    double s0 = 0.0;
    int level = 0;
    float best = 0.0f;
    // Splits the values into those up to t and those above, with w0 and s0 as running count and
    // sum of the lower class. Two pixels of 10 and two of 200 score 2 * 2 * 190^2 = 144400 at t =
    // 10; t = 11 to 199 only tie, so the level stays 10.
    for (int t = 0; t < 256; ++t)
    {
        w0 += h[(size_t) t];
        s0 += (double) t * (double) h[(size_t) t];
        if (w0 == 0)
            continue;
        // An empty upper class would divide by zero below, and no later t can fill it again.
        if (w0 == total)
            break;
        const float m0 = (float) (s0 / (double) w0);
        const float m1 = (float) ((sum - s0) / (double) (total - w0));
        const double spread = (double) m0 - (double) m1;
        // Rounding to float can make close scores equal, and the first then wins; keeping doubles
        // here could change the level.
        const float score = (float) ((double) (total - w0) * (double) w0 * spread * spread);
        if (score > best)
        {
            best = score;
            level = t;
        }
    }
    return level;
}

void thresholdAlphaOtsu(SxImageAlphaByte& mask)
{
    if (! mask.isValid())
        return;
    const int level = otsuLevel(mask);
    // The matrix wraps the mask's own memory without copying, so the threshold lands in the mask.
    cv::Mat pixels(mask.height, mask.width, CV_8UC1, mask.pixels);
    cv::threshold(pixels, pixels, level, 255, cv::THRESH_BINARY_INV);
}

void saliencyMapRgba(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float blurRadius)
{
    if (std::isnan(blurRadius) || ! source.isValid() || ! destination.isValid())
        return;
    SxImageRgbaBytes lab(source.width, source.height);
    if (! lab.isValid())
        return;
    toLabBytes(lab, source);

    const size_t count = (size_t) source.width * (size_t) source.height;
    std::array<uint64_t, 3> sums {};
    for (size_t i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)
            sums[(size_t) c] += lab.getPixels()[i * 4 + 1 + (size_t) c];
    // The mean is truncated to whole bytes, and must be taken before the in-place blur overwrites
    // the colours.
    std::array<int, 3> mean {};
    for (int c = 0; c < 3; ++c)
        mean[(size_t) c] = (int) std::min<uint64_t>(255, sums[(size_t) c] / count);

    blurRgbaSmooth(lab, lab, blurRadius);

    int largest = 0;
    uint8_t* p = lab.getPixels();
    for (size_t i = 0; i < count; ++i)
    {
        uint8_t* pixel = p + i * 4;
        int distance = 0;
        for (int c = 0; c < 3; ++c)
        {
            const int d = (int) pixel[1 + c] - mean[(size_t) c];
            distance += d * d;
        }
        // The largest distance, 3 * 255^2 = 195075, divided by 765 is exactly 255. Differences of
        // 30, 40 and 0 give 2500 / 765 = 3, and any distance below 765 becomes 0.
        const int v = std::min(255, distance / 765);
        pixel[1] = pixel[2] = pixel[3] = (uint8_t) v;
        largest = std::max(largest, v);
    }
    if (largest > 0)
    {
        // With a largest value of 3 the gain is 85, so 1 becomes 85 and 3 becomes 255.
        const float gain = 255.0f / (float) largest;
        for (size_t i = 0; i < count; ++i)
        {
            uint8_t* pixel = p + i * 4;
            const uint8_t v = (uint8_t) std::min(255.0f, (float) pixel[1] * gain);
            pixel[1] = pixel[2] = pixel[3] = v;
        }
    }
    destination.copyPixelsFrom(lab);
}
