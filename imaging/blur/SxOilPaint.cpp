// Luminance-histogram oil paint with a round or a mask-shaped window. Only
// the bins a window touched are cleared again, which gives the same counts
// as clearing all 256 for every pixel.

#include "imaging/blur/SxOilPaint.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxUtilities.h"
#include "imaging/blur/detail/SxWeightedMaskThread.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
    // With share^8 the fullest bin dominates: one half as full weighs 1/256, one a quarter as full
    // 1/65536.
    constexpr float oilPopularityExponent = 8.0f;
    constexpr int oilMaskThreshold = 128;

    float popularityWeight(float share, float exponent, int wholeExponent) noexcept
    {
        if (wholeExponent < 0)
            return std::pow(share, exponent);
        // Repeated squaring of share^k.
        float result = 1.0f, base = share;
        // For k = 8 the base becomes share^2, share^4 and share^8 before the single set bit
        // multiplies it in. An exponent of 0 skips the loop and gives 1, even for a share of 0.
        for (int k = wholeExponent; k > 0; k >>= 1)
        {
            if ((k & 1) != 0)
                result *= base;
            base *= base;
        }
        return result;
    }

    // The exponent's whole part when it lies within 0.001 above it (and at
    // most 255), else -1.
    int wholeExponentOf(float exponent) noexcept
    {
        // The negated test also catches NaN; -1 sends popularityWeight to std::pow. 8.0005 counts
        // as 8, while 7.9995 gives -1.
        if (! (exponent >= 0.0f) || exponent > 255.0f)
            return -1;
        const float whole = std::floor(exponent);
        return exponent - whole <= 0.001f ? (int) whole : -1;
    }

    // A copy of the pixels and their luminance, made once per call.
    struct OilPaintSource
    {
        // Windows read from here while results go into the image, so no pixel sees a neighbour
        // already painted and several threads can read at once. The constructor reads the image's
        // pixels directly, so callers test isValid first.
        std::vector<uint8_t> pixels;
        std::vector<uint8_t> luminance;
        int width = 0, height = 0;

        explicit OilPaintSource(const SxImageRgbaBytes& image)
            : pixels(image.pixels, image.pixels + (size_t) image.width * (size_t) image.height * 4),
              luminance((size_t) image.width * (size_t) image.height), width(image.width), height(image.height)
        {
            for (size_t i = 0; i < luminance.size(); ++i)
            {
                const uint8_t* p = pixels.data() + i * 4;
                // The weights add up to 1, so the truncated value fits a byte and serves as the
                // bin index: red 200, green 100, blue 50 give 117.65, bin 117.
                luminance[i] = (uint8_t) (0.2126 * p[1] + 0.7152 * p[2] + 0.0722 * p[3]);
            }
        }
    };

    // The window as offsets from its centre, row by row.
    struct OilWindowOffset
    {
        int dx, dy;
    };

    std::vector<OilWindowOffset> oilRoundWindow(int r)
    {
        // The squares are taken in long long because r can be as large as the image's longer side.
        // r = 0 gives the pixel alone, r = 1 a cross of 5, r = 2 a disc of 13.
        std::vector<OilWindowOffset> offsets;
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                if ((long long) dx * dx + (long long) dy * dy <= (long long) r * r)
                    offsets.push_back({ dx, dy });
        return offsets;
    }

    // The mask only gives a shape: it is scaled to the window, and a value either reaches
    // oilMaskThreshold or not, with no further weight for higher ones.
    std::vector<OilWindowOffset> oilMaskWindow(const SxImageAlphaByte& kernel, int a)
    {
        // A side of a + 1 holds the indices 0 to 2r for even and odd a alike: 4 and 5 both give r
        // = 2 and read 0 to 4.
        const int r = a / 2;
        SxImageAlphaByte scaled(a + 1, a + 1);
        std::vector<OilWindowOffset> offsets;
        if (! scaled.isValid() || ! kernel.isValid())
            return offsets;
        SxRect from = SxRect::forImage(kernel.width, kernel.height);
        SxRect to = SxRect::forImage(a + 1, a + 1);
        scaled.drawScaled(kernel, from, to, SxMaskResample::bilinear);
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                if (scaled.getValue(dx + r, dy + r) >= oilMaskThreshold)
                    offsets.push_back({ dx, dy });
        return offsets;
    }

    void oilPaintRows(const OilPaintSource& source, const std::vector<OilWindowOffset>& window, uint8_t* out,
                      int firstRow, int endRow)
    {
        // One histogram per call, so parallel bands share none. It has to be all zero when a pixel
        // starts, which the second window loop restores.
        auto histogram = std::make_unique<SxLuminanceHistogram>();
        std::memset(histogram.get(), 0, sizeof(SxLuminanceHistogram));
        const int w = source.width, h = source.height;

        for (int y = firstRow; y < endRow; ++y)
            for (int x = 0; x < w; ++x)
            {
                for (const auto& o : window)
                {
                    const int sx = x + o.dx, sy = y + o.dy;
                    if (sx < 0 || sy < 0 || sx >= w || sy >= h)
                        continue;
                    const size_t i = (size_t) sy * w + sx;
                    const int bin = source.luminance[i];
                    const uint8_t* p = source.pixels.data() + i * 4;
                    histogram->counts[bin] += 1;
                    histogram->sums[0][bin] += p[1];
                    histogram->sums[1][bin] += p[2];
                    histogram->sums[2][bin] += p[3];
                }

                weightedHistogramColour(*histogram, oilPopularityExponent, out + ((size_t) y * w + x) * 4);

                // Uses the same offsets and edge test as the counting loop; a bin missed here
                // would leak into the next pixel's colour.
                for (const auto& o : window)
                {
                    const int sx = x + o.dx, sy = y + o.dy;
                    if (sx < 0 || sy < 0 || sx >= w || sy >= h)
                        continue;
                    const int bin = source.luminance[(size_t) sy * w + sx];
                    histogram->counts[bin] = 0;
                    histogram->sums[0][bin] = histogram->sums[1][bin] = histogram->sums[2][bin] = 0;
                }
            }
    }

    bool isOilPaintSize(float size) noexcept
    {
        return std::isfinite(size) && size >= 0.0f;
    }

    // trunc(size), kept to what any image here can use.
    int oilWindowSide(float size, const SxImageRgbaBytes& image) noexcept
    {
        // A half-width equal to the longer side already reaches the whole image from any pixel:
        // 100 x 50 gives a limit of 201 and r = 100. Taking the minimum before the cast keeps huge
        // float sizes out of the conversion to int.
        const float limit = 2.0f * (float) std::max(image.width, image.height) + 1.0f;
        return (int) std::min(std::trunc(size), limit);
    }

    // A copy of rows first .. first + count - 1 of the image.
    std::unique_ptr<SxImageRgbaBytes> oilPaintRowCopy(const SxImageRgbaBytes& image, int first, int count)
    {
        // The caller has to test isValid on the result, since a failed image is returned too.
        auto part = std::make_unique<SxImageRgbaBytes>(image.width, count);
        if (part->isValid())
            std::memcpy(part->pixels, image.getRow(first), (size_t) image.width * 4 * (size_t) count);
        return part;
    }
}

void weightedHistogramColour(const SxLuminanceHistogram& histogram, float exponent, uint8_t* pixel,
                             int channelCount) noexcept
{
    // Starting at 1 keeps the division by largest defined when no bin is filled.
    int32_t largest = 1;
    for (int i = 0; i < 256; ++i)
        largest = std::max(largest, histogram.counts[i]);

    const int wholeExponent = wholeExponentOf(exponent);
    // The count includes the alpha byte, which is not written: 4 gives three colours, 1 or less
    // gives none.
    const int channels = std::clamp(channelCount - 1, 0, 3);
    // Empty bins weigh 0^exponent: nothing, except for an exponent of 0.
    const float emptyBinWeight = popularityWeight(0.0f, exponent, wholeExponent);
    float total = 0.0f;
    float accumulated[3] = { 0.0f, 0.0f, 0.0f };
    for (int i = 0; i < 256; ++i)
    {
        const int32_t n = histogram.counts[i];
        if (n < 1)
        {
            total += emptyBinWeight;
            continue;
        }
        // Dividing a bin's sum by n leaves its mean colour, so its size counts through the weight
        // alone. Bins of 10 and 5 samples with means 200 and 100 weigh 1 and 1/256: 200.39 /
        // 1.0039 = 199.6, stored as 199.
        const float weight = popularityWeight((float) n / (float) largest, exponent, wholeExponent);
        total += weight;
        for (int c = 0; c < channels; ++c)
            accumulated[c] += (float) histogram.sums[c][i] * weight / (float) n;
    }
    // The small constant only keeps an empty window from dividing by zero.
    if (! (total > 0.0f))
        total = 1.0e-6f;
    for (int c = 0; c < channels; ++c)
    {
        const float mean = accumulated[c] / total;
        pixel[c + 1] = mean >= 0.0f ? (uint8_t) std::min(mean, 255.0f) : 0; // NaN gives 0
    }
}

void oilPaintRgba(SxImageRgbaBytes& image, float size)
{
    if (! image.isValid() || ! isOilPaintSize(size))
        return;
    const OilPaintSource source(image);
    const auto window = oilRoundWindow(oilWindowSide(size, image) / 2);
    // Each band writes only its own rows and reads only the copy, so no locking is needed.
    cv::parallel_for_(cv::Range(0, image.height),
                      [&](const cv::Range& rows) { oilPaintRows(source, window, image.pixels, rows.start, rows.end); });
}

void weightedMaskFilterInPlace(SxImageRgbaBytes& image, const SxImageAlphaByte& kernel, float size)
{
    if (! image.isValid() || ! isOilPaintSize(size))
        return;
    const auto window = oilMaskWindow(kernel, oilWindowSide(size, image));
    const OilPaintSource source(image);
    oilPaintRows(source, window, image.pixels, 0, image.height);
}

int weightedMaskDefaultParts() noexcept
{
    return getCachedCpuCount() > 1 ? 2 : 1;
}

void weightedMaskFilter(SxImageRgbaBytes& image, const SxImageAlphaByte& kernel, float size, int parts)
{
    if (! image.isValid() || ! isOilPaintSize(size))
        return;
    // Any parts value of 2 or more means two halves. d below c keeps both copies within the image:
    // h = 100 and d = 10 give rows 0 to 59 and 40 to 99.
    const int h = image.height, c = h / 2;
    const int d = oilWindowSide(size, image);
    if (parts < 2 || d >= c)
    {
        weightedMaskFilterInPlace(image, kernel, size);
        return;
    }

    // Each part carries d rows beyond the seam, more than the window's
    // half-height, so both see the rows the one-part filter would.
    auto top = oilPaintRowCopy(image, 0, c + d);
    // Starts at image row c - d, so the seam row c is this copy's row d.
    auto bottom = oilPaintRowCopy(image, c - d, h + d - c);
    std::unique_ptr<SxImageAlphaByte> kernelCopy(kernel.clone());
    if (! top->isValid() || ! bottom->isValid() || kernelCopy == nullptr)
    {
        // Nothing has been written to the image yet, so the one-part filter starts from the
        // original pixels.
        weightedMaskFilterInPlace(image, kernel, size);
        return;
    }

    {
        // The worker gets its own pixels and its own mask. The wait of -1 has no time limit, and
        // it has to end before the finished top rows are copied back.
        WeightedMaskThread worker(*top, *kernelCopy, size);
        worker.startThread();
        weightedMaskFilterInPlace(*bottom, kernel, size);
        worker.waitForThreadToExit(-1);
    }

    // Only each half's own rows return; the context rows, whose windows may be cut short at the
    // copy's end, are dropped.
    std::memcpy(image.getRow(0), top->getRow(0), (size_t) image.width * 4 * (size_t) c);
    std::memcpy(image.getRow(c), bottom->getRow(d), (size_t) image.width * 4 * (size_t) (h - c));
}
