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

    inline uint8_t roundedByte(double v) noexcept
    {
        v += 0.5;
        if (! (v > 0.0))
            return 0;
        return v >= 255.0 ? (uint8_t) 255 : (uint8_t) (int) v;
    }

    // One moving-average pass: output j is the mean of the source pixels in
    // j - before .. j + after cut to the line, as (sum + n / 2) / n.
    void boxPass(const uint8_t* source, uint8_t* destination, int n, int before, int after) noexcept
    {
        long long sums[4] = {};
        long long lo = 0, hi = -1;      // window currently summed
        for (int j = 0; j < n; ++j)
        {
            const long long wantLo = std::max<long long>((long long) j - before, 0);
            const long long wantHi = std::min<long long>((long long) j + after, n - 1);
            while (hi < wantHi)
            {
                ++hi;
                for (int c = 0; c < 4; ++c)
                    sums[c] += source[hi * 4 + c];
            }
            while (lo < wantLo)
            {
                if (lo <= hi)
                    for (int c = 0; c < 4; ++c)
                        sums[c] -= source[lo * 4 + c];
                ++lo;
            }
            const long long count = wantHi - wantLo + 1;
            uint8_t* out = destination + (size_t) j * 4;
            if (count <= 0)
            {
                std::memset(out, 0, 4);
                continue;
            }
            for (int c = 0; c < 4; ++c)
                out[c] = (uint8_t) ((sums[c] + count / 2) / count);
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
            if (kernel != nullptr)
                convolveLine(kernel.get(), kernelLength, lineA, lineB, n, 4);
            else
                threeBoxes(boxSize, lineA, lineB, lineA, lineB, n);
        }
    };
}

int gaussianBoxSize(double radius) noexcept
{
    const double sqrtTwoPi = (double) std::sqrt(2.0f * 3.14159265358979323846f);
    const double d = std::trunc(radius * 3.0 * sqrtTwoPi * 0.25 + 0.5);
    if (! (d > 0.0))
        return 0;
    if (d <= (double) maximumBoxSize)
        return (int) d;
    return std::fmod(d, 2.0) == 0.0 ? maximumBoxSize : maximumBoxSize + 1;
}

int makeGaussianKernel(double radius, std::unique_ptr<double[]>& kernel)
{
    if (! std::isfinite(radius))
        radius = 0.0;

    const double s = std::abs(radius) + 1.0;
    const double cutoff = 2.0 * s;
    const int r = (int) std::clamp(std::ceil(2.0 * s - 0.5), 0.0, (double) maximumKernelReach);
    const int length = 2 * r + 1;

    kernel.reset(new (std::nothrow) double[(size_t) length]);
    if (kernel == nullptr)
        return 0;

    const double twoSigmaSquared = 2.0 * s * s;
    double centre = 0.0;
    for (int k = 0; k <= 50; ++k)
    {
        const double t = 0.02 * k - 0.5;
        centre += std::exp(-t * t / twoSigmaSquared);
    }
    kernel[(size_t) r] = centre / 51.0;

    for (int h = 1; h <= r; ++h)
    {
        double sum = 0.0;
        for (int j = 1; j <= 50; ++j)
        {
            const double t = h - 0.5 + 0.02 * j;
            if (t <= cutoff)
                sum += std::exp(-t * t / twoSigmaSquared);
        }
        kernel[(size_t) (r - h)] = kernel[(size_t) (r + h)] = sum / 50.0;
    }

    double total = 0.0;
    for (int i = 0; i < length; ++i)
        total += kernel[(size_t) i];
    for (int i = 0; i < length; ++i)
        kernel[(size_t) i] /= total;
    return length;
}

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
    if (&destination == &source)
    {
        privateCopy.reset(source.clone());
        if (privateCopy == nullptr || ! privateCopy->isValid())
            return false;
        original = privateCopy.get();
    }

    Filter filter;
    if (radius < boxRadius)
    {
        filter.kernelLength = makeGaussianKernel(radius, filter.kernel);
        if (filter.kernelLength == 0)
            return false;
    }
    else
        filter.boxSize = gaussianBoxSize(radius);

    const int w = destination.width, h = destination.height;
    const size_t lineBytes = (size_t) std::max(w, h) * 4;
    std::unique_ptr<uint8_t[]> lineA(new (std::nothrow) uint8_t[lineBytes]);
    std::unique_ptr<uint8_t[]> lineB(new (std::nothrow) uint8_t[lineBytes]);
    if (lineA == nullptr || lineB == nullptr)
        return false;

    for (int y = 0; y < h; ++y)
        filter.filterRow(original->getRow(y), destination.getRow(y), lineA.get(), lineB.get(), w);

    for (int x = 0; x < w; ++x)
    {
        destination.getColumnPixels(lineA.get(), x);
        filter.filterColumn(lineA.get(), lineB.get(), h);
        destination.setColumnPixels(lineB.get(), x);
    }

    const size_t count = (size_t) w * (size_t) h * 4;
    const uint8_t* o = original->pixels;
    uint8_t* t = destination.pixels;
    for (size_t i = 0; i < count; ++i)
    {
        const double v = std::trunc((double) o[i] + amount * ((double) o[i] - (double) t[i]));
        t[i] = v <= 0.0 ? (uint8_t) 0 : (v >= 255.0 ? (uint8_t) 255 : (uint8_t) v);
    }
    return true;
}
