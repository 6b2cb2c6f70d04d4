/*
 * Turns an image into three byte maps: its change across, its change down and the strength of the
 * edge. Integer kernels are built from sigma once, then shared read-only by row blocks that run
 * side by side. Each block smooths and derives its own rows plus a margin, so it needs no result
 * from another block. The four-channel derivative is then reduced to one byte a pixel, and both
 * reduced rows must be in place before the magnitude row is computed from them. gaussianDerivative
 * stops before that reduction and hands out all four channels.
 */
#include "imaging/mosaic/detail/SxMosaicEdges.h"

#include "core/SxImageRgbaBytes.h"
#include "imaging/raster/SxParallelBands.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
    constexpr int mosaicRgbaChannels = 4;

    bool isUsableMosaicSigma(float sigma) noexcept { return std::isfinite(sigma) && sigma > 0.0f; }

    float mosaicGaussianFactor(int offset, float sigma) noexcept
    {
        return std::exp(-(float) (offset * offset) / (2.0f * sigma * sigma));
    }

    // At least 255 because of the centre tap, so it can always be divided by. Sigma 1 gives 255 +
    // 2 x (154 + 34 + 2) = 635.
    int gaussianKernelWeight(const MosaicKernel& kernel) noexcept
    {
        int sum = 0;
        for (int tap : kernel)
            sum += tap;
        return sum;
    }

    // The derivative's taps cancel to 0, so their plain sum cannot serve as a divisor. Twice the
    // positive half keeps the quotient within -127.5 to 127.5: sigma 1 gives 2 x (154 + 69 + 8) =
    // 462, and a step from 0 to 255 gives 231 x 255 / 462 = 127.5.
    int derivativeKernelWeight(const MosaicKernel& kernel) noexcept
    {
        int sum = 0;
        for (int i = 1; i <= mosaicKernelRadius; ++i)
            sum += kernel[(size_t) (mosaicKernelRadius + i)];
        return 2 * sum;
    }

    // Rows are worked in blocks of this many, each on its own with the
    // kernel's reach of rows around it, so that the working buffers stay
    // small and the blocks run side by side.
    constexpr int mosaicBlockRows = 64;

    // Wraps the image's pixels without copying them, so the image must outlive the Mat. The stride
    // is passed on because rows may be padded.
    cv::Mat mosaicMatOf(const SxImageRgbaBytes& image, int width, int height)
    {
        return cv::Mat(height, width, CV_8UC4, image.getPixels(), (size_t) image.getLineStride());
    }

    struct MosaicDerivativeKernels
    {
        MosaicKernel gaussian {};
        MosaicKernel derivative {};
        int gaussianWeight = 0;
        int derivativeWeight = 0;
    };

    // False also when every derivative tap truncates to 0, which would leave a weight of 0 to
    // divide by. Both ends of the range do this: sigma 0.2 and sigma 30 each give a largest tap
    // below 1.
    bool makeMosaicDerivativeKernels(float sigma, MosaicDerivativeKernels& kernels)
    {
        if (! isUsableMosaicSigma(sigma))
            return false;
        kernels.gaussian = buildGaussianKernel(sigma);
        kernels.derivative = buildGaussianDerivativeKernel(sigma);
        kernels.gaussianWeight = gaussianKernelWeight(kernels.gaussian);
        kernels.derivativeWeight = derivativeKernelWeight(kernels.derivative);
        return kernels.derivativeWeight > 0;
    }

    // One separable pass over the whole of source, which the caller cut
    // with the rows the kernel reaches: the kernel's sums (exact in float,
    // every product and sum being a whole number far below 2^24) divided by
    // the weight, truncated toward zero, offset and clamped into bytes. The
    // float division is exact enough for the truncation: a quotient short of
    // a whole number falls short by at least 1 / weight, far above float's
    // error at 255.
    void runMosaicKernelPass(const cv::Mat& source, cv::Mat& destination, const MosaicKernel& kernel,
                             bool alongRows, int weight, int offset)
    {
        cv::Mat taps(1, mosaicKernelTaps, CV_32F);
        for (int i = 0; i < mosaicKernelTaps; ++i)
            taps.at<float>(0, i) = (float) kernel[(size_t) i];
        // A 1 x 1 kernel of value 1 leaves the other direction untouched, so one separable call
        // does a pass in a single direction.
        const cv::Mat single(1, 1, CV_32F, cv::Scalar(1.0));
        cv::Mat sums;
        // The source may be a cut from a larger Mat. BORDER_ISOLATED makes OpenCV repeat the cut's
        // own edge rows rather than read the parent's rows beyond them.
        cv::sepFilter2D(source, sums, CV_32F, alongRows ? taps : single, alongRows ? single : taps, cv::Point(-1, -1),
                        0.0, cv::BORDER_REPLICATE | cv::BORDER_ISOLATED);

        destination.create(source.rows, source.cols, CV_8UC4);
        const int samplesPerRow = source.cols * mosaicRgbaChannels;
        const float divisor = (float) weight;
        for (int y = 0; y < source.rows; ++y)
        {
            const float* sum = sums.ptr<float>(y);
            uint8_t* out = destination.ptr<uint8_t>(y);
            // The cast comes before the offset so that small changes of either sign become flat:
            // -0.9 and 0.9 both give 128. Adding 128 first would turn -0.9 into 127.
            for (int i = 0; i < samplesPerRow; ++i)
                out[i] = (uint8_t) std::clamp((int) (sum[i] / divisor) + offset, 0, 255);
        }
    }

    // The derivative bytes of rows begin .. end - 1 of the source: the
    // Gaussian across the direction, then the derivative along it, worked on
    // those rows and the kernel's reach around them (edge rows repeated only
    // at the image's own top and bottom).
    cv::Mat mosaicDerivativeRows(const cv::Mat& source, const MosaicDerivativeKernels& kernels, bool horizontal,
                                 int begin, int end)
    {
        // One radius of margin is enough for both passes, since only one of them reaches across
        // rows: the Gaussian for the horizontal derivative, the derivative itself for the vertical
        // one. Rows 64 to 127 of a tall image are worked as rows 61 to 130.
        const int from = std::max(0, begin - mosaicKernelRadius);
        const int to = std::min(source.rows, end + mosaicKernelRadius);
        cv::Mat smoothed, derived;
        runMosaicKernelPass(source.rowRange(from, to), smoothed, kernels.gaussian, ! horizontal, kernels.gaussianWeight,
                            0);
        runMosaicKernelPass(smoothed, derived, kernels.derivative, horizontal, kernels.derivativeWeight,
                            mosaicFlatDerivative);
        // Cuts the margin off again, and with it the rows whose sums used repeated edges inside
        // the image. The returned Mat shares the reference-counted buffer, so the data outlives
        // the local variable.
        return derived.rowRange(begin - from, end - from);
    }

    // Runs body(begin, end) for blocks of rows 0 .. height - 1, side by side.
    template <typename Body>
    void forEachMosaicRowBlock(int height, int width, Body&& body)
    {
        // Rounded up so that a short last block is kept: 130 rows give 3 blocks, the last holding
        // rows 128 and 129.
        const int blocks = (height + mosaicBlockRows - 1) / mosaicBlockRows;
        forEachBand(blocks, (double) mosaicBlockRows * width * mosaicRgbaChannels * 4.0, [&](int first, int last) {
            for (int block = first; block < last; ++block)
                body(block * mosaicBlockRows, std::min(height, (block + 1) * mosaicBlockRows));
        });
    }

    // Judges all four bytes alike, alpha included; a constant alpha derives to 128 and so never
    // wins over a channel that changes. The strict comparison keeps the earlier of equal
    // distances: 128, 100, 156, 128 gives 100.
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

    void strongestChannelRow(const uint8_t* pixels, uint8_t* out, int width) noexcept
    {
        for (int x = 0; x < width; ++x, pixels += mosaicRgbaChannels)
            out[x] = strongestMosaicChannel(pixels);
    }

    // Needs row y of both derivative maps already written. It reads no other row, so blocks can
    // call it independently. Width and height are those of the worked overlap, and the border
    // value goes on that overlap's edge.
    void writeMosaicMagnitudeRow(MosaicEdgeMaps& edges, int y, int width, int height) noexcept
    {
        const uint8_t* h = edges.horizontal.getRowPointer(y);
        const uint8_t* v = edges.vertical.getRowPointer(y);
        uint8_t* m = edges.magnitude.getRowPointer(y);
        const bool borderRow = y == 0 || y == height - 1;
        for (int x = 0; x < width; ++x)
        {
            if (borderRow || x == 0 || x == width - 1)
            {
                m[x] = mosaicBorderMagnitude;
                continue;
            }
            const int dh = (int) h[x] - mosaicFlatDerivative, dv = (int) v[x] - mosaicFlatDerivative;
            // Fits a byte without clamping: derivative bytes run from 1 to 255, so each difference
            // is at most 127 and the root at most 179. Differences of 30 and 40 give 50.
            m[x] = (uint8_t) std::sqrt((float) (dh * dh + dv * dv));
        }
    }
}

MosaicEdgeMaps::MosaicEdgeMaps(int width, int height)
    : horizontal(width, height), vertical(width, height), magnitude(width, height)
{
}

// Sigma 1 gives 2, 34, 154, 255, 154, 34, 2. The sum varies with sigma, which is why each pass
// divides by a weight taken from the finished taps.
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

// Sigma 1 gives -8, -69, -154, 0, 154, 69, 8. OpenCV applies the taps unflipped, so a result above
// 128 means the image gets brighter to the right or downward.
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

// Sigma is checked before the images, so a refused sigma gives false even for an empty image,
// while an empty image with a usable sigma gives true and writes nothing. Source and destination
// must not share pixels: a block reads up to three rows on either side of its own, which another
// block may be writing.
bool gaussianDerivative(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination,
                        MosaicDerivativeDirection direction, float sigma)
{
    MosaicDerivativeKernels kernels;
    if (! makeMosaicDerivativeKernels(sigma, kernels))
        return false;
    const int width = std::min(source.width, destination.width);
    const int height = std::min(source.height, destination.height);
    if (! source.isValid() || ! destination.isValid() || width <= 0 || height <= 0)
        return true;

    const cv::Mat in = mosaicMatOf(source, width, height);
    const bool horizontal = direction == MosaicDerivativeDirection::horizontal;
    forEachMosaicRowBlock(height, width, [&](int begin, int end) {
        const cv::Mat rows = mosaicDerivativeRows(in, kernels, horizontal, begin, end);
        for (int y = begin; y < end; ++y)
            std::copy_n(rows.ptr<uint8_t>(y - begin), (size_t) width * mosaicRgbaChannels, destination.getRow(y));
    });
    return true;
}

void strongestChannelToMask(const SxImageRgbaBytes& image, SxImageAlphaByte& mask)
{
    if (! image.isValid() || ! mask.isValid())
        return;
    const int width = std::min(image.width, mask.width), height = std::min(image.height, mask.height);
    forEachBand(height, (double) width, [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
            strongestChannelRow(image.getRow(y), mask.getRowPointer(y), width);
    });
}

// Works on the overlap and does not resize the maps, so the caller must create them at the image's
// size for full coverage. The reduced derivative rows go straight into the maps, without a whole
// four-channel image in between.
bool findMosaicEdges(const SxImageRgbaBytes& image, MosaicEdgeMaps& edges, float sigma)
{
    MosaicDerivativeKernels kernels;
    if (! makeMosaicDerivativeKernels(sigma, kernels))
        return false;
    if (! image.isValid() || ! edges.magnitude.isValid())
        return true;
    // The size is read from the magnitude map alone, as the constructor gives all three maps the
    // same one.
    const int width = std::min(image.width, edges.magnitude.width);
    const int height = std::min(image.height, edges.magnitude.height);

    const cv::Mat in = mosaicMatOf(image, width, height);
    forEachMosaicRowBlock(height, width, [&](int begin, int end) {
        const cv::Mat horizontal = mosaicDerivativeRows(in, kernels, true, begin, end);
        const cv::Mat vertical = mosaicDerivativeRows(in, kernels, false, begin, end);
        for (int y = begin; y < end; ++y)
        {
            strongestChannelRow(horizontal.ptr<uint8_t>(y - begin), edges.horizontal.getRowPointer(y), width);
            strongestChannelRow(vertical.ptr<uint8_t>(y - begin), edges.vertical.getRowPointer(y), width);
            writeMosaicMagnitudeRow(edges, y, width, height);
        }
    });
    return true;
}
