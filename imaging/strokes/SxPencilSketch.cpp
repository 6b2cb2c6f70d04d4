/*
 * Turns a grey plane into a pencil sketch by comparing a fine blur with a coarse blur of the same
 * plane. Pixels darker than their surroundings are pushed toward black and the others toward
 * white, with limits taken from histograms of the ratio over the whole plane. Each public function
 * supplies a row reader that produces the grey, and sketchInto runs the blurs, the thresholds and
 * the mapping on a private plane. Only a finished plane is copied out, so a failure leaves the
 * destination untouched and returns false.
 */
#include "imaging/strokes/SxPencilSketch.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/blur/SxRecursiveGaussian.h"
#include "imaging/colour/SxIntegerColourModels.h"
#include "imaging/raster/SxParallelBands.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <vector>

namespace pencilSketchDetail
{
    using Coefficients = SxRecursiveGaussianCoefficients;

    // sigma at which the Gaussian falls to 1/255 at distance radius.
    double sigmaForRadius(double radius) noexcept { return radius / std::sqrt(2.0 * std::log(255.0)); }

    // Causal pass along count samples, the signal taken as constant before the first.
    void causalPass(const uint8_t* x, int count, const Coefficients& c, double* y) noexcept
    {
        // Read before any loop, so count must be at least 1.
        const double first = x[0];
        for (int j = 0; j < count && j < 4; ++j)
        {
            double sum = c.n[0] * x[j];
            for (int k = 1; k <= j; ++k)
                sum += c.n[(size_t) k] * x[j - k] - c.d[(size_t) k] * y[j - k];
            // Terms that would reach before sample 0 use the first value with boundary
            // coefficients in place of missing outputs. At j = 1, k = 1 uses real samples and k =
            // 2 to 4 use this form.
            for (int k = j + 1; k <= 4; ++k)
                sum += (c.n[(size_t) k] - c.bc[(size_t) k]) * first;
            y[j] = sum;
        }
        const double n0 = c.n[0], n1 = c.n[1], n2 = c.n[2], n3 = c.n[3], n4 = c.n[4];
        const double d1 = c.d[1], d2 = c.d[2], d3 = c.d[3], d4 = c.d[4];
        // The recursion needs four earlier outputs, which the loop above has filled.
        for (int j = 4; j < count; ++j)
            y[j] = n0 * x[j] + n1 * x[j - 1] + n2 * x[j - 2] + n3 * x[j - 3] + n4 * x[j - 4] - d1 * y[j - 1]
                   - d2 * y[j - 2] - d3 * y[j - 3] - d4 * y[j - 4];
    }

    // Anticausal pass, run from the end, the signal constant after the last sample.
    void anticausalPass(const uint8_t* x, int count, const Coefficients& c, double* y) noexcept
    {
        const int last = count - 1;
        const double final = x[last];
        for (int j = last; j >= 0 && last - j < 4; --j)
        {
            double sum = 0.0;
            for (int k = 1; k <= last - j; ++k)
                sum += c.m[(size_t) k] * x[j + k] - c.e[(size_t) k] * y[j + k];
            // At the last sample the loop above adds nothing and the result comes wholly from
            // these boundary terms. The sum starts at x[j + 1], so the sample itself is counted in
            // the causal pass only.
            for (int k = last - j + 1; k <= 4; ++k)
                sum += (c.m[(size_t) k] - c.ba[(size_t) k]) * final;
            y[j] = sum;
        }
        const double m1 = c.m[1], m2 = c.m[2], m3 = c.m[3], m4 = c.m[4];
        const double d1 = c.e[1], d2 = c.e[2], d3 = c.e[3], d4 = c.e[4];
        for (int j = last - 4; j >= 0; --j)
            y[j] = m1 * x[j + 1] + m2 * x[j + 2] + m3 * x[j + 3] + m4 * x[j + 4] - d1 * y[j + 1] - d2 * y[j + 2]
                   - d3 * y[j + 3] - d4 * y[j + 4];
    }

    // One line blurred into out (which may be in).
    void blurLine(const uint8_t* in, uint8_t* out, int count, const Coefficients& c, std::vector<double>& causal,
                  std::vector<double>& anticausal) noexcept
    {
        // Both passes read the whole input into scratch buffers before any output byte is written;
        // this order is what makes blurring in place work.
        causalPass(in, count, c, causal.data());
        anticausalPass(in, count, c, anticausal.data());
        sumRecursiveGaussianPasses(causal.data(), anticausal.data(), out, 1, count);
    }

    // Each of lineCount lines of lineLength bytes (rows of a plane): the fine
    // blur of in into fine, the coarse blur of coarseIn into coarse.
    void blurLines(const uint8_t* fineIn, uint8_t* fine, const uint8_t* coarseIn, uint8_t* coarse, int lineCount,
                   int lineLength, const Coefficients& fineCoefficients, const Coefficients& coarseCoefficients)
    {
        forEachBand(lineCount, lineLength * 40.0, [&](int begin, int end) {
            // Scratch is allocated per band so that bands never share it. Both blurs can reuse it
            // because each pass overwrites every element it later reads.
            std::vector<double> causal((size_t) lineLength), anticausal((size_t) lineLength);
            for (int line = begin; line < end; ++line)
            {
                // Lines are taken as packed with no padding between them, which holds for planes
                // cv::Mat allocates itself. A view into a larger matrix would be read at the wrong
                // offsets.
                const size_t at = (size_t) line * (size_t) lineLength;
                blurLine(fineIn + at, fine + at, lineLength, fineCoefficients, causal, anticausal);
                blurLine(coarseIn + at, coarse + at, lineLength, coarseCoefficients, causal, anticausal);
            }
        });
    }

    // Distances from the ratio 0.75 at which the sketch saturates: a ratio dark or more below it
    // becomes black, a ratio light or more above it becomes white. The defaults stay when a
    // histogram is empty, and light = 0 turns every pixel on the light side white.
    struct Thresholds
    {
        double dark = 1.0;
        double light = 0.0;
    };

    // Bins are 0.001 wide and cover ratios from 0 up to 2.
    constexpr int ratioBins = 2000;
    constexpr double darkRatio = 0.75;

    // Returns the first bin where the running count exceeds the share, or -1 if none does. The
    // comparison is strict, so a share of 1 always ends in -1, because the count can equal the
    // total but not pass it.
    double firstBinPast(const std::vector<uint32_t>& histogram, double share, double total, int fromBin) noexcept
    {
        double running = 0.0;
        for (int k = fromBin; k < ratioBins; ++k)
        {
            running += histogram[(size_t) k];
            if (running > share * total)
                return k;
        }
        return -1.0;
    }

    Thresholds findThresholds(const cv::Mat& fine, const cv::Mat& coarse, float p)
    {
        std::vector<uint32_t> dark((size_t) ratioBins), light((size_t) ratioBins);
        double darkCount = 0.0, lightCount = 0.0;
        for (int y = 0; y < fine.rows; ++y)
        {
            const uint8_t* g = fine.ptr<uint8_t>(y);
            const uint8_t* h = coarse.ptr<uint8_t>(y);
            for (int x = 0; x < fine.cols; ++x)
            {
                // Skipped to avoid dividing by zero; sketchValue makes such pixels black anyway.
                if (h[x] == 0)
                    continue;
                const double q = (double) g[x] / (double) h[x];
                if (q < darkRatio)
                {
                    ++dark[(size_t) (q * 1000.0)];
                    ++darkCount;
                }
                else if (q < 2.0)
                {
                    // A ratio of 2 or more goes into neither histogram nor its count, which also
                    // keeps the index below ratioBins.
                    ++light[(size_t) (q * 1000.0)];
                    ++lightCount;
                }
            }
        }

        Thresholds t;
        // The darkest quarter of the dark pixels sets the limit: if it is passed at bin 600, dark
        // is 0.15. With a share of 0.25 and at least one pixel, a bin is always found.
        if (darkCount > 0.0)
            t.dark = darkRatio - firstBinPast(dark, 0.25, darkCount, 0) / 1000.0;
        const float share = 1.0f - p;
        if (share != 0.0f && lightCount > 0.0)
        {
            const double bin = firstBinPast(light, share, lightCount, 0);
            // With p = 0.25 the share is 0.75, so roughly the lightest quarter turns white; bin
            // 950 gives light = 0.2. With p = 0 no bin is found and light becomes 1.
            t.light = bin < 0.0 ? 1.0 : bin / 1000.0 - darkRatio;
        }
        return t;
    }

    uint8_t sketchValue(uint8_t g, uint8_t h, const Thresholds& t) noexcept
    {
        if (h < 3)
            return 0;
        const double q = (double) g / (double) h;
        double value;
        if (q < darkRatio)
        {
            // Scales g down with its distance below 0.75. For g = 100, h = 200 and dark = 0.5, q
            // is 0.5, s is 0.5 and the value is 50.
            const double s = t.dark != 0.0 ? (t.dark - std::min(t.dark, darkRatio - q)) / t.dark : 0.0;
            value = g * s;
        }
        else
        {
            // Closes part of the gap between g and white. For g = h = 200 and light = 0.5, q is 1,
            // u is 0.5 and 227.5 is stored as 227.
            const double u = t.light != 0.0 ? std::min(t.light, q - darkRatio) / t.light : 1.0;
            value = 255.0 - (255.0 - g) * (1.0 - u);
        }
        return (uint8_t) std::clamp(value, 0.0, 255.0);
    }

    // Turns the grey plane into the sketch in place.
    bool sketchGreyPlane(cv::Mat& grey, float a, float b, float p)
    {
        if (! std::isfinite(a) || ! std::isfinite(b) || ! std::isfinite(p))
            return false;
        // A larger b means a sharper fine blur: b = 0 gives radius 11, b = 0.5 gives 6, and from
        // 0.9 up it stays at 2.
        const float fineRadius = std::max(1.0f, 10.0f * (1.0f - b)) + 1.0f;
        // Only the size of a counts, not its sign, and the added 1 keeps sigma above zero.
        const float coarseRadius = std::abs(a) + 1.0f;
        Coefficients fineCoefficients, coarseCoefficients;
        if (! computeRecursiveGaussianCoefficients(sigmaForRadius(fineRadius), fineCoefficients)
            || ! computeRecursiveGaussianCoefficients(sigmaForRadius(coarseRadius), coarseCoefficients))
            return false;

        // Columns first, as rows of the transposed plane, then rows.
        cv::Mat columns, fineColumns(grey.cols, grey.rows, CV_8UC1), coarseColumns(grey.cols, grey.rows, CV_8UC1);
        // Transposing lets one row routine blur both directions over contiguous memory. Fine and
        // coarse planes are separate from here on, and each is released once its transposed copy
        // exists.
        cv::transpose(grey, columns);
        blurLines(columns.data, fineColumns.data, columns.data, coarseColumns.data, columns.rows, columns.cols,
                  fineCoefficients, coarseCoefficients);
        columns.release();
        cv::Mat coarse;
        cv::transpose(fineColumns, grey);
        cv::transpose(coarseColumns, coarse);
        fineColumns.release();
        coarseColumns.release();
        blurLines(grey.data, grey.data, coarse.data, coarse.data, grey.rows, grey.cols, fineCoefficients,
                  coarseCoefficients);

        // Thresholds need both blurred planes complete, so they are found before the loop below
        // overwrites grey, which holds the fine blur. Bands then only read them, and the result
        // does not depend on how rows are split.
        const Thresholds thresholds = findThresholds(grey, coarse, p);
        forEachBand(grey.rows, grey.cols * 4.0, [&](int begin, int end) {
            for (int y = begin; y < end; ++y)
            {
                uint8_t* g = grey.ptr<uint8_t>(y);
                const uint8_t* h = coarse.ptr<uint8_t>(y);
                for (int x = 0; x < grey.cols; ++x)
                    g[x] = sketchValue(g[x], h[x], thresholds);
            }
        });
        return true;
    }

    template <typename ReadGrey>
    bool sketchInto(int width, int height, float a, float b, float p, cv::Mat& plane, ReadGrey readGrey)
    {
        // Allocation failures in the planes or scratch vectors become a false return here; the
        // plane's contents are then unusable.
        try
        {
            plane.create(height, width, CV_8UC1);
            for (int y = 0; y < height; ++y)
                readGrey(y, plane.ptr<uint8_t>(y));
            return sketchGreyPlane(plane, a, b, p);
        }
        catch (const std::bad_alloc&)
        {
            return false;
        }
        catch (const cv::Exception&)
        {
            return false;
        }
    }

    void rgbaLightnessRow(const SxImageRgbaBytes& image, int y, uint8_t* out) noexcept
    {
        const uint8_t* p = image.getRow(y);
        // Byte 0, the alpha, takes no part, so transparent pixels are sketched by their colour
        // like the rest.
        for (int x = 0; x < image.width; ++x, p += 4)
            out[x] = (uint8_t) std::clamp(rgbLightnessInt(p[1], p[2], p[3]), 0, 255);
    }

    // The sketch of the grey that readGrey gives for each source row, into a mask.
    template <typename ReadGrey>
    bool sketchIntoMask(int width, int height, SxImageAlphaByte& destination, float a, float b, float p,
                        ReadGrey readGrey)
    {
        cv::Mat plane;
        if (! destination.isValid() || ! sketchInto(width, height, a, b, p, plane, readGrey))
            return false;
        // The sketch is made at source size and not scaled to fit. Only the shared top left area
        // is written, and destination pixels outside it keep their old values.
        const int sharedWidth = std::min(plane.cols, destination.width);
        const int sharedHeight = std::min(plane.rows, destination.height);
        for (int y = 0; y < sharedHeight; ++y)
            std::copy_n(plane.ptr<uint8_t>(y), sharedWidth, destination.getRowPointer(y));
        return true;
    }
}

using namespace pencilSketchDetail;

bool pencilSketchRgba(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float a, float b, float p)
{
    if (! source.isValid() || ! destination.isValid())
        return false;
    cv::Mat plane;
    if (! sketchInto(source.width, source.height, a, b, p, plane,
                     [&](int y, uint8_t* out) { rgbaLightnessRow(source, y, out); }))
        return false;

    const int width = std::min(source.width, destination.width);
    const int height = std::min(source.height, destination.height);
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* sketch = plane.ptr<uint8_t>(y);
        const uint8_t* in = source.getRow(y);
        uint8_t* out = destination.getRow(y);
        for (int x = 0; x < width; ++x)
        {
            // The source's alpha is carried over unchanged. The sketch is already complete in its
            // own plane, so source and destination may be the same image.
            const uint8_t alpha = in[(size_t) x * 4];
            uint8_t* pixel = out + (size_t) x * 4;
            pixel[0] = alpha;
            pixel[1] = pixel[2] = pixel[3] = sketch[x];
        }
    }
    return true;
}

// Same sketch as pencilSketchRgba, but stored as single bytes in a mask, with the source's alpha
// dropped.
bool pencilSketchRgbaMasked(SxImageAlphaByte& destination, const SxImageRgbaBytes& source, float a, float b, float p)
{
    return source.isValid()
           && sketchIntoMask(source.width, source.height, destination, a, b, p,
                             [&](int y, uint8_t* out) { rgbaLightnessRow(source, y, out); });
}

// The mask's bytes serve directly as the grey, with no lightness step.
bool pencilSketchMask(SxImageAlphaByte& destination, const SxImageAlphaByte& source, float a, float b, float p)
{
    return source.isValid()
           && sketchIntoMask(source.width, source.height, destination, a, b, p,
                             [&](int y, uint8_t* out) { std::copy_n(source.getRowPointer(y), source.width, out); });
}

bool pencilSketchMaskWithDefaults(SxImageAlphaByte& destination, const SxImageAlphaByte& source, float a)
{
    // b = 1 gives the smallest fine radius, 2, and p = 0.25 whitens about a quarter of the light
    // side, leaving a as the coarse radius control.
    return pencilSketchMask(destination, source, a, 1.0f, 0.25f);
}
