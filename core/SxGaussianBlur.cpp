/*
 * Blurs an RGBA raster and mixes the result with the original, which can sharpen as well as
 * soften. gaussianBlurRgba filters the rows from the original into the destination, then the
 * destination's columns through line buffers, and last maps each pair of original and blurred
 * bytes through a table. Small radii use a sampled kernel run by convolveLine; larger ones use
 * three moving averages, whose cost per pixel does not depend on the radius. The original has to
 * stay intact until the last step.
 */
#include "SxGaussianBlur.h"

#include "SxImageRgbaBytes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
    // The sampled kernel switches to box passes from this radius up.
    constexpr double boxRadius = 10.0;

    // Kernels longer than this would only spread past any raster side.
    constexpr int maximumKernelReach = 1 << 20;

    // Box widths past any line length all cover whole lines; capping keeps
    // the parity, which chooses the window rule.
    constexpr int maximumBoxSize = 1 << 28;

    // Rounds halves up and clamps: 127.5 gives 128. The negated comparison also sends NaN to 0,
    // which must not reach the integer cast.
    inline uint8_t roundedByte(double v) noexcept
    {
        v += 0.5;
        if (! (v > 0.0))
            return 0;
        return v >= 255.0 ? (uint8_t) 255 : (uint8_t) (int) v;
    }

    // (sum + n / 2) / n. Below 2^32 the quotient comes from a 64-bit
    // reciprocal (exact there for any n below 2^32); larger sums divide.
    struct RoundedDivider
    {
        // The reciprocal is 2^64 / n rounded up. For a divisor of 1 it wraps to 0, which is why
        // the call operator takes the fast path only for n > 1. The divisor must not be 0.
        explicit RoundedDivider(uint64_t divisor) noexcept
            : n(divisor), half(divisor / 2), reciprocal(~(uint64_t) 0 / divisor + 1) {}

        uint8_t operator()(uint64_t sum) const noexcept
        {
            const uint64_t value = sum + half;
            // The 128-bit product keeps all bits, and its upper half is the quotient. With n = 3
            // and sum = 8, value is 8 + 1 = 9 and the result 3, the rounded mean of 2.67.
            if (value <= 0xffffffffu && n > 1)
                return (uint8_t) (((unsigned __int128) value * reciprocal) >> 64);
            return (uint8_t) (value / n);
        }

        uint64_t n, half, reciprocal;
    };

    // One moving-average pass: output j is the mean of the source pixels in
    // j - before .. j + after cut to the line, as (sum + n / 2) / n.
    void boxPass(const uint8_t* source, uint8_t* destination, int n, int before, int after) noexcept
    {
        // Running channel sums of the window, filled here for output 0: pixels 0 to after, or to
        // the line's end if that comes first.
        uint64_t sums[4] = {};
        const long long last = n - 1;
        for (long long i = 0; i <= std::min<long long>(after, last); ++i)
            for (int c = 0; c < 4; ++c)
                sums[c] += source[i * 4 + c];

        const RoundedDivider fullWindow((uint64_t) before + (uint64_t) after + 1);
        for (long long j = 0; j < n; ++j)
        {
            const long long lo = j - before, hi = j + after;
            // Number of window pixels on the line. With n = 10 and 2 pixels on either side, output
            // 0 covers -2 to 2 and counts 3, while output 5 counts the full 5. Dividing by this
            // count keeps the line's ends from darkening.
            const long long count = std::min(hi, last) - std::max(lo, 0LL) + 1;
            uint8_t* out = destination + (size_t) j * 4;
            if (count == (long long) fullWindow.n)
            {
                for (int c = 0; c < 4; ++c)
                    out[c] = fullWindow(sums[c]);
            }
            else if (count > 0)
            {
                const RoundedDivider edgeWindow((uint64_t) count);
                for (int c = 0; c < 4; ++c)
                    out[c] = edgeWindow(sums[c]);
            }
            else
                std::memset(out, 0, 4);

            // Slide the window to j + 1.
            if (hi + 1 <= last)
                for (int c = 0; c < 4; ++c)
                    sums[c] += source[(hi + 1) * 4 + c];
            // Pixel lo leaves the window on the step to j + 1. A position before the line was
            // never added, so it must not be subtracted.
            if (lo >= 0 && lo <= last)
                for (int c = 0; c < 4; ++c)
                    sums[c] -= source[lo * 4 + c];
        }
    }

    // The three box passes for width d, from source through first and second
    // into destination: odd d three centred boxes, even d two boxes shifted in
    // opposite directions and a centred one of d + 1. Each pass reads one
    // buffer and writes another, so second may be source and destination may
    // be first.
    void threeBoxes(int d, const uint8_t* source, uint8_t* first, uint8_t* second, uint8_t* destination,
                    int n) noexcept
    {
        // Width 5 gives three windows of 2 before and 2 after. Width 4 gives 1 and 2, then 2 and
        // 1, then 2 and 2: the half-pixel shifts of the first two passes cancel, so the picture
        // does not drift.
        int before[3], after[3];
        if (d % 2 != 0)
        {
            const int half = (d - 1) / 2;
            std::fill(before, before + 3, half);
            std::fill(after, after + 3, half);
        }
        else
        {
            const int half = d / 2;
            before[0] = half - 1; after[0] = half;
            before[1] = half;     after[1] = half - 1;
            before[2] = half;     after[2] = half;
        }
        boxPass(source, first, n, before[0], after[0]);
        boxPass(first, second, n, before[1], after[1]);
        boxPass(second, destination, n, before[2], after[2]);
    }

    // The filter for one line, in one of two modes: a non-null kernel selects convolution, a null
    // one the box passes of width boxSize. The same object serves rows and columns.
    struct Filter
    {
        std::unique_ptr<double[]> kernel;
        int kernelLength = 0;
        int boxSize = 0;        // used when there is no kernel

        // A row straight from source into destination through scratch.
        void filterRow(const uint8_t* source, uint8_t* destination, uint8_t* scratchA, uint8_t* scratchB,
                       int n) const noexcept
        {
            if (kernel != nullptr)
                convolveLine(kernel.get(), kernelLength, source, destination, n, 4);
            else
                threeBoxes(boxSize, source, scratchA, scratchB, destination, n);
        }

        // A column gathered into lineA; the result ends in lineB.
        void filterColumn(uint8_t* lineA, uint8_t* lineB, int n) const noexcept
        {
            // In box mode lineA is also the middle buffer, so the gathered column is overwritten;
            // callers may rely on lineB only.
            if (kernel != nullptr)
                convolveLine(kernel.get(), kernelLength, lineA, lineB, n, 4);
            else
                threeBoxes(boxSize, lineA, lineB, lineA, lineB, n);
        }
    };
}

int gaussianBoxSize(double radius) noexcept
{
    // Computed in float and then widened; doing it in double could move a width that lies close to
    // a rounding step. A radius of 10 gives 18.8 + 0.5, cut to 19.
    const double sqrtTwoPi = (double) std::sqrt(2.0f * 3.14159265358979323846f);
    const double d = std::trunc(radius * 3.0 * sqrtTwoPi * 0.25 + 0.5);
    if (! (d > 0.0))
        return 0;
    if (d <= (double) maximumBoxSize)
        return (int) d;
    // An infinite width has no remainder equal to 0 and so takes the odd cap.
    return std::fmod(d, 2.0) == 0.0 ? maximumBoxSize : maximumBoxSize + 1;
}

// How many pixels away a source pixel can still affect an output, per axis. The kernel branch
// builds the kernel just for its length 2r + 1 and returns r, or 0 if memory runs out. The box
// branch returns an upper bound: width 19 gives 3 * (9 + 1) = 30, though three passes of 9 reach
// 27.
int gaussianBlurReach(double radius)
{
    if (radius < boxRadius)
    {
        std::unique_ptr<double[]> kernel;
        return std::max(makeGaussianKernel(radius, kernel) - 1, 0) / 2;
    }
    return 3 * (std::max(gaussianBoxSize(radius), 1) / 2 + 1);
}

// Fills kernel with an odd number of weights that add up to 1 and returns their count, or 0 with a
// null kernel when memory runs out. The kernel is symmetric about its middle element.
int makeGaussianKernel(double radius, std::unique_ptr<double[]>& kernel)
{
    if (! std::isfinite(radius))
        radius = 0.0;

    // The spread is the radius's magnitude plus 1, so it is never 0 and radius 0 still blurs: s =
    // 1 gives r = 2 and 5 taps.
    const double s = std::abs(radius) + 1.0;
    const double cutoff = 2.0 * s;
    // The smallest reach whose outer tap, half a pixel wide on either side, still takes in the
    // cutoff.
    const int r = (int) std::clamp(std::ceil(2.0 * s - 0.5), 0.0, (double) maximumKernelReach);
    const int length = 2 * r + 1;

    kernel.reset(new (std::nothrow) double[(size_t) length]);
    if (kernel == nullptr)
        return 0;

    const double twoSigmaSquared = 2.0 * s * s;
    double centre = 0.0;
    // The middle weight is the mean of 51 samples from -0.5 to 0.5, both ends included.
    for (int k = 0; k <= 50; ++k)
    {
        const double t = 0.02 * k - 0.5;
        centre += std::exp(-t * t / twoSigmaSquared);
    }
    kernel[(size_t) r] = centre / 51.0;

    for (int h = 1; h <= r; ++h)
    {
        double sum = 0.0;
        // Averages 50 samples across the tap's pixel. Those past the cutoff add nothing but still
        // count in the division by 50, so the outermost weight tapers off.
        for (int j = 1; j <= 50; ++j)
        {
            const double t = h - 0.5 + 0.02 * j;
            if (t <= cutoff)
                sum += std::exp(-t * t / twoSigmaSquared);
        }
        kernel[(size_t) (r - h)] = kernel[(size_t) (r + h)] = sum / 50.0;
    }

    // Scaling the sum to 1 keeps flat areas at their value and lets convolveLine skip the division
    // away from the edges.
    double total = 0.0;
    for (int i = 0; i < length; ++i)
        total += kernel[(size_t) i];
    for (int i = 0; i < length; ++i)
        kernel[(size_t) i] /= total;
    return length;
}

// Convolves one line of n packed pixels. The two buffers must not overlap, because source pixels
// are still read after earlier outputs are written. The kernel length must be odd and, for the
// interior, the weights must add up to 1.
void convolveLine(const double* kernel, int kernelLength, const uint8_t* source, uint8_t* destination, int n,
                  int bytesPerPixel) noexcept
{
    if (kernel == nullptr || kernelLength < 1 || source == nullptr || destination == nullptr || n <= 0
        || bytesPerPixel <= 0)
        return;

    const int r = (kernelLength - 1) / 2;
    const int c = bytesPerPixel;

    // Output b with only the taps that land on the line, renormalised.
    auto edgePixel = [&](int b)
    {
        // With r = 2, output 0 uses pixels 0 to 2 with weights 2 to 4. Dividing by the sum of just
        // these weights keeps the border as bright as the rest.
        const int first = std::max(0, b - r), last = std::min(n - 1, b + r);
        double weightSum = 0.0;
        for (int i = first; i <= last; ++i)
            weightSum += kernel[i - b + r];
        for (int channel = 0; channel < c; ++channel)
        {
            double sum = 0.0;
            for (int i = first; i <= last; ++i)
                sum += source[(size_t) i * c + channel] * kernel[i - b + r];
            destination[(size_t) b * c + channel] = roundedByte(weightSum > 0.0 ? sum / weightSum : 0.0);
        }
    };

    // On such a short line no output has room for the whole kernel. Returning here also means that
    // the two edge loops below never overlap or leave the line.
    if (n < kernelLength)
    {
        for (int b = 0; b < n; ++b)
            edgePixel(b);
        return;
    }

    for (int b = 0; b < r; ++b)
        edgePixel(b);
    for (int b = n - r; b < n; ++b)
        edgePixel(b);

    // All taps land on the line here, so the plain sum is already the weighted mean.
    if (c == 4)
    {
        // The same sums, tap by tap, for the four channels together.
        for (int b = r; b < n - r; ++b)
        {
            const uint8_t* window = source + (size_t) (b - r) * 4;
            double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
            for (int k = 0; k < kernelLength; ++k)
            {
                const double w = kernel[k];
                const uint8_t* p = window + (size_t) k * 4;
                s0 += p[0] * w;
                s1 += p[1] * w;
                s2 += p[2] * w;
                s3 += p[3] * w;
            }
            uint8_t* out = destination + (size_t) b * 4;
            out[0] = roundedByte(s0);
            out[1] = roundedByte(s1);
            out[2] = roundedByte(s2);
            out[3] = roundedByte(s3);
        }
        return;
    }

    for (int b = r; b < n - r; ++b)
    {
        const uint8_t* window = source + (size_t) (b - r) * c;
        for (int channel = 0; channel < c; ++channel)
        {
            double sum = 0.0;
            for (int k = 0; k < kernelLength; ++k)
                sum += window[(size_t) k * c + channel] * kernel[k];
            destination[(size_t) b * c + channel] = roundedByte(sum);
        }
    }
}

bool gaussianBlurRgba(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, double radius, double amount)
{
    if (! destination.isValid() || ! source.isValid() || destination.width != source.width
        || destination.height != source.height || ! std::isfinite(radius) || ! std::isfinite(amount))
        return false;

    // Blurring in place works from a private copy of the source.
    std::unique_ptr<SxImageRgbaBytes, void (*)(SxImageRgbaBytes*)> privateCopy(nullptr, [](SxImageRgbaBytes* image)
    {
        if (image != nullptr)
            image->release();
    });
    const SxImageRgbaBytes* original = &source;
    // The row pass overwrites the destination, yet the final mix still needs the unblurred bytes.
    if (&destination == &source)
    {
        privateCopy.reset(source.clone());
        if (privateCopy == nullptr || ! privateCopy->isValid())
            return false;
        original = privateCopy.get();
    }

    Filter filter;
    // Negative radii also come this way, and the kernel uses their magnitude. A radius of exactly
    // 10 takes the box passes.
    if (radius < boxRadius)
    {
        filter.kernelLength = makeGaussianKernel(radius, filter.kernel);
        if (filter.kernelLength == 0)
            return false;
    }
    else
        filter.boxSize = std::max(gaussianBoxSize(radius), 1);

    const int w = destination.width, h = destination.height;
    // Sized for the longer side because the same two buffers serve as scratch for rows of w pixels
    // and as lines for columns of h.
    const size_t lineBytes = (size_t) std::max(w, h) * 4;
    std::unique_ptr<uint8_t[]> lineA(new (std::nothrow) uint8_t[lineBytes]);
    std::unique_ptr<uint8_t[]> lineB(new (std::nothrow) uint8_t[lineBytes]);
    if (lineA == nullptr || lineB == nullptr)
        return false;

    for (int y = 0; y < h; ++y)
        filter.filterRow(original->getRow(y), destination.getRow(y), lineA.get(), lineB.get(), w);

    const size_t stride = (size_t) w * 4;
    // Columns are read from the row-blurred destination, so this loop must follow the row pass.
    // Each one is copied into a packed line, as the line filters need, and copied back once
    // filtered.
    for (int x = 0; x < w; ++x)
    {
        uint8_t* column = destination.pixels + (size_t) x * 4;
        for (int y = 0; y < h; ++y)
            std::memcpy(lineA.get() + (size_t) y * 4, column + (size_t) y * stride, 4);
        filter.filterColumn(lineA.get(), lineB.get(), h);
        for (int y = 0; y < h; ++y)
            std::memcpy(column + (size_t) y * stride, lineB.get() + (size_t) y * 4, 4);
    }

    // trunc(o + amount x (o - t)) clamped, for every pair of bytes.
    std::unique_ptr<uint8_t[]> combined(new (std::nothrow) uint8_t[256 * 256]);
    if (combined == nullptr)
        return false;
    for (int o = 0; o < 256; ++o)
        for (int t = 0; t < 256; ++t)
        {
            // Amount 0 returns the original, -1 the blur, and positive amounts sharpen: o = 100, t
            // = 90 and amount 1 give 110. The clamp keeps overshoot from wrapping around in the
            // byte.
            const double v = std::trunc((double) o + amount * ((double) o - (double) t));
            combined[(size_t) (o * 256 + t)] = v <= 0.0 ? (uint8_t) 0 : (v >= 255.0 ? (uint8_t) 255 : (uint8_t) v);
        }

    // Counts alpha bytes too, so alpha is blurred and mixed just like the colours.
    const size_t count = (size_t) w * (size_t) h * 4;
    const uint8_t* o = original->pixels;
    uint8_t* t = destination.pixels;
    for (size_t i = 0; i < count; ++i)
        t[i] = combined[(size_t) o[i] * 256 + t[i]];
    return true;
}
