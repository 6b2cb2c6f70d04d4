/*
 * Fades masks, divides them by a blurred copy of themselves or cuts them to two levels. The
 * functions that work against a local mean first blur the source into a raster kept between calls,
 * then compute each output pixel from a source value and its mean, band by band; the one-channel
 * ones share a helper that takes the per-pixel rule as an argument. The others walk one mask in a
 * single loop. Input is tested before the first write, so a refused call leaves the destination as
 * it was.
 */
#include "imaging/mask/SxMaskThresholds.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxRandom.h"
#include "imaging/blur/SxFractionalBlur.h"
#include "imaging/detail/SxKeptScratch.h"
#include "imaging/raster/SxParallelBands.h"
#include "imaging/tone/SxLevels.h"

#include <algorithm>
#include <cmath>

namespace maskThresholdsDetail
{
    struct SharedSize
    {
        int width = 0;
        int height = 0;
        bool isEmpty() const noexcept { return width <= 0 || height <= 0; }
    };

    // Both rasters are aligned at the top left, so 100 x 50 and 80 x 60 share 80 x 50. An invalid
    // raster gives 0 x 0, which reads as empty.
    template <typename A, typename B>
    SharedSize sharedSize(const A& a, const B& b) noexcept
    {
        if (! a.isValid() || ! b.isValid())
            return {};
        return { std::min(a.width, b.width), std::min(a.height, b.height) };
    }

    // Luminance weights of the image form of the local-mean threshold.
    float thresholdLuminance(const uint8_t* pixel) noexcept
    {
        return 0.218f * (float) pixel[1] + 0.718f * (float) pixel[2] + 0.064f * (float) pixel[3];
    }

    // Tolerance 0 gives the full margin of 12.75 grey levels, 0.5 gives 6.375 and 1 gives none.
    // NaN would pass through the clamp, so the callers reject it first.
    float localMeanMargin(float tolerance) noexcept
    {
        return (1.0f - std::clamp(tolerance, 0.0f, 1.0f)) * 12.75f;
    }

    // The local means, kept from call to call.
    struct LocalMeanScratch;
    struct LocalMeanRgbaScratch;

    // destination = value(source, its blurAlphaSmooth at the radius) over
    // the shared area; false when there is nothing to do.
    template <typename Value>
    bool mapAgainstLocalMean(const SxImageAlphaByte& source, SxImageAlphaByte& destination, float radius,
                             Value value)
    {
        const SharedSize shared = sharedSize(source, destination);
        if (shared.isEmpty() || ! std::isfinite(radius))
            return false;
        SxImageAlphaByte* kept = sxKeptRaster<SxImageAlphaByte, LocalMeanScratch>(source.width, source.height);
        if (kept == nullptr)
            return false;
        SxImageAlphaByte& blurred = *kept;
        // The whole source is blurred, so pixels beyond the overlap still count in the means at
        // its edge. This must come before the loop, because destination may be the source itself.
        blurAlphaSmooth(blurred, source, radius);

        forEachBand(shared.height, shared.width, [&](int begin, int end) {
            for (int y = begin; y < end; ++y)
            {
                const uint8_t* in = source.getRowPointer(y);
                const uint8_t* mean = blurred.getRowPointer(y);
                uint8_t* out = destination.getRowPointer(y);
                for (int x = 0; x < shared.width; ++x)
                    out[x] = value(in[x], mean[x]);
            }
        });
        return true;
    }

    uint8_t blurRatioByte(uint8_t value, uint8_t blurred) noexcept
    {
        // Avoids a division by zero. Otherwise 100 over a mean of 200 gives 127, and a value at or
        // above its mean gives 255.
        if (blurred == 0)
            return value > 0 ? 255 : 0;
        const float ratio = std::min(1.0f, (float) value / (float) blurred);
        return (uint8_t) std::clamp((int) (ratio * 255.0f), 0, 255);
    }
}

using namespace maskThresholdsDetail;

void fade(SxImageAlphaByte& mask, float amount) noexcept
{
    if (! mask.isValid() || ! std::isfinite(amount))
        return;
    // A negative amount brightens: -0.5 turns 100 into 150 and 200 into 255 through the clamp. An
    // amount above 1 makes the factor negative and the mask black.
    const float keep = 1.0f - amount;
    const size_t count = (size_t) mask.width * (size_t) mask.height;
    for (size_t i = 0; i < count; ++i)
        mask.pixels[i] = (uint8_t) std::clamp((int) ((float) mask.pixels[i] * keep), 0, 255);
}

void divideByBlur(SxImageAlphaByte& destination, const SxImageAlphaByte& source, float radius, float gamma)
{
    // Gamma is tested first so that a bad one leaves destination unwritten; without ratios the
    // levels are skipped too.
    if (! std::isfinite(gamma) || ! mapAgainstLocalMean(source, destination, radius, blurRatioByte))
        return;
    const SharedSize shared = sharedSize(source, destination);
    // The rectangle is inclusive, hence the - 1, and keeps the levels off destination pixels
    // outside the overlap. A gamma of 2.2 is passed on as 1.0.
    const SxRect area(0.0f, 0.0f, (float) (shared.width - 1), (float) (shared.height - 1));
    applyLevels(destination, 120, 255, gamma * 0.5f - 0.1f, 1.0f, &area);
}

void divideByBlurTo(SxImageAlphaByte& destination, const SxImageAlphaByte& source, float radius, float,
                    float gamma)
{
    divideByBlur(destination, source, radius, gamma);
}

void thresholdAgainstLocalMean(SxImageAlphaByte& destination, const SxImageAlphaByte& source, float radius,
                               float tolerance)
{
    if (std::isnan(tolerance))
        return;
    // With tolerance 0 and a mean of 100 the cut lies at 87.25, so 87 turns black and 88 white.
    const float margin = localMeanMargin(tolerance);
    mapAgainstLocalMean(source, destination, radius, [margin](uint8_t value, uint8_t mean) -> uint8_t {
        return (float) value < (float) mean - margin ? 0 : 255;
    });
}

void thresholdAgainstLocalMeanRgba(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float radius,
                                   float tolerance)
{
    const SharedSize shared = sharedSize(source, destination);
    if (shared.isEmpty() || ! std::isfinite(radius) || std::isnan(tolerance))
        return;
    SxImageRgbaBytes* kept = sxKeptRaster<SxImageRgbaBytes, LocalMeanRgbaScratch>(source.width, source.height);
    if (kept == nullptr)
        return;
    SxImageRgbaBytes& blurred = *kept;
    blurRgbaSmooth(blurred, source, radius);

    const float margin = localMeanMargin(tolerance);
    forEachBand(shared.height, shared.width * 4.0, [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
        {
            const uint8_t* in = source.getRow(y);
            const uint8_t* mean = blurred.getRow(y);
            uint8_t* out = destination.getRow(y);
            for (int x = 0; x < shared.width; ++x, in += 4, mean += 4, out += 4)
            {
                // The level is computed before out is written, since out and in may be the same
                // pixel.
                const uint8_t level = thresholdLuminance(in) < thresholdLuminance(mean) - margin ? 0 : 255;
                out[0] = in[0];
                out[1] = out[2] = out[3] = level;
            }
        }
    });
}

void thresholdBand(SxImageAlphaByte& mask, int low, int high, uint8_t value) noexcept
{
    if (! mask.isValid())
        return;
    const uint8_t outside = (uint8_t) (255 - value);
    const size_t count = (size_t) mask.width * (size_t) mask.height;
    for (size_t i = 0; i < count; ++i)
        mask.pixels[i] = mask.pixels[i] >= low && mask.pixels[i] < high ? value : outside;
}

void falloffWithNoise(SxImageAlphaByte& mask, float a, float b)
{
    if (! mask.isValid() || ! std::isfinite(a) || ! std::isfinite(b))
        return;
    const float span = b - a;
    const size_t count = (size_t) mask.width * (size_t) mask.height;
    for (size_t i = 0; i < count; ++i)
    {
        const float v = (float) mask.pixels[i];
        float s;
        if (span > 0.0f)
            s = std::clamp(1.0f - v / span, 0.0f, 1.0f);
        else
            s = v == 0.0f ? 1.0f : 0.0f;
        const float r = systemRandomFloat();
        // With b - a = 100, a pixel of 50 has s = 0.5 and kept = 0.75, hence 191.25; an r between
        // 0 and 1 shifts that by up to 1.5, giving 189 to 192.
        const float kept = 1.0f - (1.0f - s) * (1.0f - s);
        mask.pixels[i] = (uint8_t) std::clamp((int) ((r - 0.5f) * 3.0f + kept * 255.0f), 0, 255);
    }
}
