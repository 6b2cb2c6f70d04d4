/*
 * Remaps tones through a 256-entry table, picks that table's end points from a histogram, and
 * builds masks from pixel lightness. Both applyLevels overloads clip the region, build the curve
 * once and then only read it while rows run in parallel, so no row depends on another. autoLevels
 * turns the counts from brightnessHistogram into settings for the image overload. Colour pixels
 * hold alpha in byte 0, and a zero there keeps a pixel out of both the curve and the histogram.
 */
#include "imaging/tone/SxLevels.h"

#include "core/SxGeometry.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cmath>

namespace
{
    constexpr int levelsHistogramSide = 100;
    constexpr int whiteBinCount = 10; // a white bin holds more than this
    constexpr int blackBinCount = 10; // a black bin holds at least this

    float levelsExponent(float gamma) noexcept
    {
        // Gamma 0.25 gives 0.75, which lifts the middle tones; gamma 0.75 gives 4.9, which darkens
        // them. Exactly 0.5 takes the second branch and gives 1.
        return gamma > 0.5f ? (gamma - 0.49f) * 15.0f + 1.0f : gamma + 0.5f;
    }

    int levelsCurveEntry(int j, int black, int white, float exponent, float amount) noexcept
    {
        int v = 0;
        // White is tested first, so with black at or above white the curve is a hard step at
        // white. The division below therefore runs only for black < j < white, where the range is
        // above 0.
        if (j >= white)
            v = 255;
        else if (j > black)
        {
            // With black 50 and white 200 the range is 150 / 255, so j = 125 becomes 75 x 255 /
            // 150 = 127.5, cut to 127.
            const double range = (double) ((float) white / 255.0f - (float) black / 255.0f);
            v = (int) std::clamp(std::trunc((double) (j - black) / range), 0.0, 255.0);
            // An exponent of 1 is the identity; skipping it keeps every value exact.
            if (exponent != 0.0f && exponent != 1.0f)
                v = (int) (std::pow((float) v / 255.0f, exponent) * 255.0f);
        }
        // An amount outside 0..1 pushes beyond the curve or the identity, hence the clamp. Amount
        // 0.5 mixes input 125 and curve value 127 to 126.
        if (amount != 1.0f)
            v = (int) std::clamp((1.0f - amount) * (float) j + (float) v * amount, 0.0f, 255.0f);
        return std::clamp(v, 0, 255);
    }

    SxPixelSpan levelsRegion(const SxRect* rect, int width, int height) noexcept
    {
        SxRect region = rect != nullptr ? *rect : SxRect::forImage(width, height);
        return clipRectToImage(region, width, height);
    }
}

std::array<uint8_t, 256> buildLevelsCurve(int black, int white, float gamma, float amount) noexcept
{
    black = std::clamp(black, 0, 255);
    white = std::clamp(white, 0, 255);
    const float exponent = levelsExponent(gamma);
    std::array<uint8_t, 256> curve {};
    for (int j = 0; j < 256; ++j)
        curve[(size_t) j] = (uint8_t) levelsCurveEntry(j, black, white, exponent, amount);
    return curve;
}

void applyLevels(SxImageRgbaBytes& image, int black, int white, float gamma, float amount, const SxRect* rect) noexcept
{
    if (! image.isValid() || ! std::isfinite(gamma) || ! std::isfinite(amount))
        return;
    const SxPixelSpan span = levelsRegion(rect, image.width, image.height);
    if (span.isEmpty())
        return;
    const auto curve = buildLevelsCurve(black, white, gamma, amount);
    // span.bottom is inclusive while cv::Range stops before its end, hence the + 1.
    cv::parallel_for_(cv::Range(span.top, span.bottom + 1), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y)
        {
            uint8_t* p = image.getRow(y) + (size_t) span.left * 4;
            for (int x = span.left; x <= span.right; ++x, p += 4)
                if (p[0] != 0)
                {
                    p[1] = curve[p[1]];
                    p[2] = curve[p[2]];
                    p[3] = curve[p[3]];
                }
        }
    });
}

void applyLevels(SxImageAlphaByte& mask, int black, int white, float gamma, float amount, const SxRect* rect) noexcept
{
    if (! mask.isValid() || ! std::isfinite(gamma) || ! std::isfinite(amount))
        return;
    const SxPixelSpan span = levelsRegion(rect, mask.width, mask.height);
    if (span.isEmpty())
        return;
    const auto curve = buildLevelsCurve(black, white, gamma, amount);
    cv::parallel_for_(cv::Range(span.top, span.bottom + 1), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y)
        {
            uint8_t* p = mask.getRowPointer(y);
            for (int x = span.left; x <= span.right; ++x)
                if (p[x] != 0)
                    p[x] = curve[p[x]];
        }
    });
}

std::array<int, 256> brightnessHistogram(const SxImageRgbaBytes& image)
{
    std::array<int, 256> bins {};
    if (! image.isValid())
        return bins;
    SxImageRgbaBytes reduced(levelsHistogramSide, levelsHistogramSide);
    if (! reduced.isValid())
        return bins;
    // Nearest sampling takes existing pixel values; blending neighbours would count lightness
    // levels the image does not hold.
    reduced.drawScaled(image, SxRect::forImage(image.width, image.height), SxRect::forImage(levelsHistogramSide, levelsHistogramSide),
                       SxRgbaResample::nearest);
    for (int y = 0; y < levelsHistogramSide; ++y)
    {
        const uint8_t* p = reduced.getRow(y);
        for (int x = 0; x < levelsHistogramSide; ++x, p += 4)
            if (p[0] != 0)
                ++bins[(size_t) (int) ((float) (p[1] + p[2] + p[3]) / 3.0f)];
    }
    return bins;
}

void autoLevels(SxImageRgbaBytes& image, float amount, const SxRect* rect)
{
    // Sampled from the whole image even when rect limits where the curve is applied.
    const auto bins = brightnessHistogram(image);
    int white = 0;
    for (int k = 255; k >= 0; --k)
        if (bins[(size_t) k] > whiteBinCount)
        {
            white = std::min(k + 1, 255);
            break;
        }
    int black = 255;
    for (int k = 0; k < 256; ++k)
        if (bins[(size_t) k] >= blackBinCount)
        {
            black = std::max(k - 1, 0);
            break;
        }
    // Without bins that name both ends the curve would turn everything white.
    if (black >= white)
        return;
    // At most 0.5, because white - black is at most 255, so the exponent never exceeds 1. Black 39
    // and white 201 give about 0.318 and an exponent of 0.818.
    const float gamma = (float) (white - black) * 0.5f / 255.0f;
    applyLevels(image, black, white, gamma, amount, rect);
}

void upperTonalMask(SxImageAlphaByte& mask, const SxImageRgbaBytes& image, int low, int high, float softness) noexcept
{
    if (! image.isValid() || ! mask.isValid())
        return;
    // NaN, infinity and negatives become 0, which switches the falloff off and keeps 0 from being
    // a divisor.
    const float soft = std::isfinite(softness) && softness > 0.0f ? softness : 0.0f;
    const int width = std::min(image.width, mask.width);
    const int height = std::min(image.height, mask.height);
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* p = image.getRow(y);
        uint8_t* out = mask.getRowPointer(y);
        for (int x = 0; x < width; ++x, p += 4)
        {
            const int m = (int) ((float) (p[1] + p[2] + p[3]) / 3.0f);
            int value = 0;
            // The falloff starts at 255 where m equals high, so it joins the full range without a
            // jump. With high 200 and softness 20, lightness 210 gives 255 x 0.5, stored as 127.
            if (low <= m && m < high)
                value = 255;
            else if (soft > 0.0f && (float) m < (float) high + soft)
                value = (int) (255.0f * std::clamp(1.0f - std::abs((float) (m - high)) / soft, 0.0f, 1.0f));
            out[x] = (uint8_t) value;
        }
    }
}
