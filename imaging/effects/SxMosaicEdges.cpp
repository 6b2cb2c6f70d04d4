/*
 * Finds edges as Gaussian derivatives in two directions and combines them into a magnitude map.
 * For each direction findMosaicEdges has gaussianDerivative smooth across that direction and
 * differentiate along it, then reduces the four channels to the one that departs most from the
 * flat level. The magnitude pass comes last because it reads both direction maps. Kernels hold
 * whole numbers, so each pass divides by a weight derived from its kernel, and derivatives are
 * stored as bytes around mosaicFlatDerivative to keep their sign.
 */
#include "imaging/effects/SxMosaicEdges.h"

#include "core/SxImageRgbaBytes.h"
#include "imaging/effects/SxParallelBands.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
    constexpr int mosaicRgbaChannels = 4;

    // Sigma is squared and divided by when the kernels are built, so zero, negative and non-finite
    // values are refused up front.
    bool isUsableMosaicSigma(float sigma) noexcept { return std::isfinite(sigma) && sigma > 0.0f; }

    float mosaicGaussianFactor(int offset, float sigma) noexcept
    {
        return std::exp(-(float) (offset * offset) / (2.0f * sigma * sigma));
    }

    // At least 255, because the centre tap has that value and the others are not negative, so it
    // can serve as a divisor.
    int gaussianKernelWeight(const MosaicKernel& kernel) noexcept
    {
        int sum = 0;
        for (int tap : kernel)
            sum += tap;
        return sum;
    }

    // The derivative taps cancel to a plain sum of zero, so the divisor is twice the positive
    // half. The strongest possible step from 0 to 255 then yields 127.5, which truncates to 127
    // and leaves room for both signs in a byte.
    int derivativeKernelWeight(const MosaicKernel& kernel) noexcept
    {
        int sum = 0;
        for (int i = 1; i <= mosaicKernelRadius; ++i)
            sum += kernel[(size_t) (mosaicKernelRadius + i)];
        return 2 * sum;
    }

    cv::Mat mosaicMatOf(const SxImageRgbaBytes& image, int width, int height)
    {
        // Wraps the image's own pixels without copying, so writes reach the image and the image
        // must outlive the Mat.
        return cv::Mat(height, width, CV_8UC4, image.getPixels(), (size_t) image.getLineStride());
    }

    // One separable pass: the kernel's sums (exact in float, every product
    // and sum being a whole number far below 2^24) divided by the weight,
    // truncated, offset and clamped into bytes.
    void runMosaicKernelPass(const cv::Mat& source, cv::Mat& destination, const MosaicKernel& kernel,
                             bool alongRows, int weight, int offset)
    {
        // One row of taps filters along the rows and one column down the columns. filter2D does
        // not flip the kernel, so positive taps on the right or lower side make rising values
        // positive.
        cv::Mat taps(alongRows ? 1 : mosaicKernelTaps, alongRows ? mosaicKernelTaps : 1, CV_32F);
        for (int i = 0; i < mosaicKernelTaps; ++i)
            taps.at<float>(alongRows ? 0 : i, alongRows ? i : 0) = (float) kernel[(size_t) i];
        cv::Mat sums;
        cv::filter2D(source, sums, CV_32F, taps, cv::Point(-1, -1), 0.0,
                     cv::BORDER_REPLICATE | cv::BORDER_ISOLATED);

        const int samplesPerRow = source.cols * mosaicRgbaChannels;
        forEachBand(source.rows, (double) samplesPerRow, [&](int begin, int end) {
            for (int y = begin; y < end; ++y)
            {
                const float* sum = sums.ptr<float>(y);
                uint8_t* out = destination.ptr<uint8_t>(y);
                // The sum becomes an int first, so the division truncates toward zero and small
                // responses of either sign fall on the offset. Adding the offset before dividing
                // would change the results.
                for (int i = 0; i < samplesPerRow; ++i)
                    out[i] = (uint8_t) std::clamp((int) sum[i] / weight + offset, 0, 255);
            }
        });
    }

    // Returns the channel's byte and not its distance, so the sign of the derivative survives: 40
    // below flat beats 30 above it. On a tie the earlier channel wins, and byte 0 competes like
    // the others.
    uint8_t strongestMosaicChannel(const uint8_t* pixel) noexcept
    {
        uint8_t strongest = pixel[0];
        int distance = std::abs((int) pixel[0] - mosaicFlatDerivative);
        for (int c = 1; c < mosaicRgbaChannels; ++c)
        {
            const int d = std::abs((int) pixel[c] - mosaicFlatDerivative);
            if (d > distance)
            {
                distance = d;
                strongest = pixel[c];
            }
        }
        return strongest;
    }

    void writeMosaicMagnitude(MosaicEdgeMaps& edges, int width, int height)
    {
        forEachBand(height, (double) width, [&](int begin, int end) {
            for (int y = begin; y < end; ++y)
            {
                const uint8_t* h = edges.horizontal.getRowPointer(y);
                const uint8_t* v = edges.vertical.getRowPointer(y);
                uint8_t* m = edges.magnitude.getRowPointer(y);
                const bool borderRow = y == 0 || y == height - 1;
                for (int x = 0; x < width; ++x)
                {
                    // Pixels on the outline of the processed area get a fixed value in place of a
                    // measured one.
                    if (borderRow || x == 0 || x == width - 1)
                    {
                        m[x] = mosaicBorderMagnitude;
                        continue;
                    }
                    const int dh = (int) h[x] - mosaicFlatDerivative, dv = (int) v[x] - mosaicFlatDerivative;
                    // Derivatives stay within 127 of flat, so the root is at most 179 and fits a
                    // byte. Departures of 3 and 4 give 5.
                    m[x] = (uint8_t) std::sqrt((float) (dh * dh + dv * dv));
                }
            }
        });
    }
}

MosaicEdgeMaps::MosaicEdgeMaps(int width, int height)
    : horizontal(width, height), vertical(width, height), magnitude(width, height)
{
}

// Needs a finite sigma above 0, which the callers check. The taps are not normalised: sigma 1
// gives 255 at the centre, then 154, 34 and 2 outward as far as the radius reaches, and
// gaussianKernelWeight supplies the divisor.
MosaicKernel buildGaussianKernel(float sigma)
{
    MosaicKernel kernel {};
    kernel[mosaicKernelRadius] = 255;
    for (int i = 1; i <= mosaicKernelRadius; ++i)
    {
        const int tap = (int) (mosaicGaussianFactor(i, sigma) * 255.0f);
        kernel[(size_t) (mosaicKernelRadius + i)] = tap;
        kernel[(size_t) (mosaicKernelRadius - i)] = tap;
    }
    return kernel;
}

// Mirrored taps have opposite signs and the centre stays 0, so a flat area gives exactly 0. With
// sigma 1 the first two positive taps are 154 and 69.
MosaicKernel buildGaussianDerivativeKernel(float sigma)
{
    MosaicKernel kernel {};
    for (int i = 1; i <= mosaicKernelRadius; ++i)
    {
        const int tap = (int) (mosaicGaussianFactor(i, sigma) * (float) i / (sigma * sigma) * 255.0f);
        kernel[(size_t) (mosaicKernelRadius + i)] = tap;
        kernel[(size_t) (mosaicKernelRadius - i)] = -tap;
    }
    return kernel;
}

bool gaussianDerivative(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination,
                        MosaicDerivativeDirection direction, float sigma)
{
    if (! isUsableMosaicSigma(sigma))
        return false;
    const MosaicKernel gaussian = buildGaussianKernel(sigma);
    const MosaicKernel derivative = buildGaussianDerivativeKernel(sigma);
    const int derivativeWeight = derivativeKernelWeight(derivative);
    // With a very small sigma such as 0.2 the taps all truncate to 0, and the division by the
    // weight would fail.
    if (derivativeWeight <= 0)
        return false;
    const int width = std::min(source.width, destination.width);
    const int height = std::min(source.height, destination.height);
    // Having nothing to process counts as success; false is kept for a sigma that gives no usable
    // kernel.
    if (! source.isValid() || ! destination.isValid() || width <= 0 || height <= 0)
        return true;

    const bool horizontal = direction == MosaicDerivativeDirection::horizontal;
    const cv::Mat in = mosaicMatOf(source, width, height);
    cv::Mat smoothed(height, width, CV_8UC4);
    // Smoothing runs across the derivative's direction to suppress noise without blurring the edge
    // being measured. It ends in its own buffer, so the source has been fully read before the
    // destination is written.
    runMosaicKernelPass(in, smoothed, gaussian, ! horizontal, gaussianKernelWeight(gaussian), 0);
    cv::Mat out = mosaicMatOf(destination, width, height);
    runMosaicKernelPass(smoothed, out, derivative, horizontal, derivativeWeight, mosaicFlatDerivative);
    return true;
}

void strongestChannelToMask(const SxImageRgbaBytes& image, SxImageAlphaByte& mask)
{
    if (! image.isValid() || ! mask.isValid())
        return;
    const int width = std::min(image.width, mask.width), height = std::min(image.height, mask.height);
    forEachBand(height, (double) width, [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
        {
            const uint8_t* pixel = image.getRow(y);
            uint8_t* out = mask.getRowPointer(y);
            for (int x = 0; x < width; ++x, pixel += mosaicRgbaChannels)
                out[x] = strongestMosaicChannel(pixel);
        }
    });
}

bool findMosaicEdges(const SxImageRgbaBytes& image, MosaicEdgeMaps& edges, float sigma)
{
    if (! isUsableMosaicSigma(sigma))
        return false;
    // Checking magnitude alone relies on the constructor giving the three maps the same size.
    if (! image.isValid() || ! edges.magnitude.isValid())
        return true;
    const int width = std::min(image.width, edges.magnitude.width);
    const int height = std::min(image.height, edges.magnitude.height);

    SxImageRgbaBytes derivative(width, height);
    const MosaicDerivativeDirection directions[] = { MosaicDerivativeDirection::horizontal,
                                                     MosaicDerivativeDirection::vertical };
    SxImageAlphaByte* maps[] = { &edges.horizontal, &edges.vertical };
    for (int i = 0; i < 2; ++i)
    {
        if (! gaussianDerivative(image, derivative, directions[i], sigma))
            return false;
        // Must happen before the next round, which overwrites the shared derivative image.
        strongestChannelToMask(derivative, *maps[i]);
    }
    writeMosaicMagnitude(edges, width, height);
    return true;
}
