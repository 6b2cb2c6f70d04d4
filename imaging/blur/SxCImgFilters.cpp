/*
 * Runs blurs, quantising, bilateral filtering, resizing, gradients and watershed segmentation on
 * images and masks, mostly by copying them into CImg planes and back. The raster is written or
 * swapped only after the computation has finished, so a failure on the way leaves it unchanged.
 * Filters on R, G and B share one wrapper that does the conversion and turns exceptions into
 * false. The gradient code serves both the public gradient functions and the segmentation, which
 * uses it to find its seeds and to order the flood. Resizing either shrinks the interleaved pixels
 * directly or goes through CImg's Lanczos, then swaps the new raster in.
 */
#include "imaging/blur/SxCImgFilters.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPixelLimit.h"
#include "imaging/blur/detail/SxMovingAverageShrink.h"
#include "imaging/blur/detail/SxSeededFlood.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include <vector>

using cimg_library::CImg;
using cimg_library::CImgList;

namespace cimgFiltersDetail
{
    // Runs a filter on the R, G, B planes and writes them back only when it
    // finished; CImg's exceptions and allocation failures answer false.
    template <typename Filter>
    bool filterRgbPlanes(SxImageRgbaBytes& image, Filter filter)
    {
        // Exceptions thrown by the filter are caught here too, which lets helpers such as
        // floodFromSeeds report a failure by throwing std::bad_alloc.
        try
        {
            CImg<unsigned char> planes;
            if (! cimgFromRgba(image, planes))
                return false;
            filter(planes);
            return rgbaFromCImg(image, planes);
        }
        catch (const std::exception&)
        {
            return false;
        }
    }

    // A sigma of -2 on an 800 x 600 image gives 2 * 800 / 100 = 16 pixels. Callers reject values
    // that are not finite first, as NaN would pass straight through.
    float percentOfLargestSide(float sigma, int width, int height) noexcept
    {
        return sigma >= 0.0f ? sigma : -sigma * (float) std::max({ width, height, 1 }) / 100.0f;
    }

    // Deriche recursive Gaussian with Neumann edges on x and y.
    template <typename T>
    void dericheBlur(CImg<T>& image, float sigma)
    {
        // The z sigma is 0 because the images are one slice deep. The 1 selects Neumann edges, and
        // false selects the recursive quasi-Gaussian.
        image.blur(sigma, sigma, 0.0f, 1u, false);
    }

    // Cells of the bilateral grid along a side: a negative count is that
    // percentage of the side; at least one.
    float samplingForCells(int cells, int side) noexcept
    {
        // Turns a cell count into the cell size in pixels that CImg expects. With -10 cells and a
        // side of 640 the count is 64 and the result 10; a count of 0 becomes one cell as large as
        // the side. The product is formed in 64 bits so that it cannot overflow.
        const int64_t count = cells >= 0 ? (int64_t) cells : (int64_t) side * -(int64_t) cells / 100;
        return (float) side / (float) std::max<int64_t>(1, count);
    }

    constexpr int bilateralRangeCells = 32;

    void bilateralOnce(CImg<unsigned char>& planes, float sigma, float rangeSigma, int gridCells)
    {
        // The guide has to be a copy, since planes is overwritten by the filter while the guide
        // must keep the values it started with.
        const CImg<unsigned char> guide(planes);
        unsigned char low = 0;
        const unsigned char high = guide.max_min(low);
        // The added 1 keeps the range above 0 when all pixels are equal, so the cell size along
        // the value axis is never 0. Values from 0 to 255 give 256 / 32 = 8 levels per cell.
        const float range = 1.0f + (float) high - (float) low;
        planes.blur_bilateral(guide, sigma, sigma, sigma, rangeSigma, samplingForCells(gridCells, planes.width()),
                              samplingForCells(gridCells, planes.height()), 1.0f,
                              range / (float) bilateralRangeCells);
    }

    // A percentage (v < 0) of the side, or the size itself; 0 becomes 1.
    // Negative when out of range.
    int64_t resolveSize(double requested, int current) noexcept
    {
        // The comparison does not catch NaN, so callers must pass a finite size; it has to come
        // before the cast to an integer.
        if (std::abs(requested) > (double) std::numeric_limits<int32_t>::max())
            return -1;
        const int64_t v = (int64_t) requested;
        // A request of -50 on a side of 801 gives 50 * 801 / 100 = 400. Both factors stay within
        // 32 bits, so the product fits 64 bits, but the result can still exceed the limit and is
        // tested again.
        const int64_t size = v < 0 ? -v * (int64_t) current / 100 : v;
        if (size > std::numeric_limits<int32_t>::max())
            return -1;
        return std::max<int64_t>(1, size);
    }

    // The ownership flag travels with its pixel pointer, so each buffer stays paired with the flag
    // that describes it. The old pixels end up in replacement.
    void replacePixels(SxImageRgbaBytes& image, SxImageRgbaBytes& replacement) noexcept
    {
        std::swap(image.pixels, replacement.pixels);
        std::swap(image.width, replacement.width);
        std::swap(image.height, replacement.height);
        std::swap(image.ownsPixels, replacement.ownsPixels);
    }

    // Lanczos shrinks a side by its moving average: with both sides shrinking
    // (or kept) the passes run on the interleaved pixels, width first, the
    // way CImg does them.
    bool shrinksByMovingAverage(const SxImageRgbaBytes& image, int64_t width, int64_t height) noexcept
    {
        // The casts lose nothing, because resolveSize has already kept both sizes within 32 bits.
        return canShrinkByMovingAverage(image.width, (int) width) && canShrinkByMovingAverage(image.height, (int) height);
    }

    bool shrinkByMovingAverage(SxImageRgbaBytes& image, int width, int height)
    {
        // An exact half on both sides, such as 800 x 600 to 400 x 300, is done in one step. An odd
        // side never matches, as 400 * 2 is not 801.
        if (width * 2 == image.width && height * 2 == image.height)
        {
            SxImageRgbaBytes replacement(width, height);
            if (! replacement.isValid())
                return false;
            halveByMovingAverage(replacement, image);
            replacePixels(image, replacement);
            return true;
        }
        std::unique_ptr<SxImageRgbaBytes> narrowed;
        if (width != image.width)
        {
            narrowed = std::make_unique<SxImageRgbaBytes>(width, image.height);
            if (! narrowed->isValid())
                return false;
            shrinkWidthByMovingAverage(*narrowed, image);
        }
        // The height pass reads the narrowed raster when there is one and otherwise the original,
        // which stays unmodified until the swap.
        const SxImageRgbaBytes& rows = narrowed != nullptr ? *narrowed : image;
        // With the height kept, the width must have changed, or narrowed would be null here. The
        // caller ensures this by returning early when both sizes are the same.
        if (height == image.height)
        {
            replacePixels(image, *narrowed);
            return true;
        }
        SxImageRgbaBytes replacement(width, height);
        if (! replacement.isValid())
            return false;
        shrinkHeightByMovingAverage(replacement, rows);
        replacePixels(image, replacement);
        return true;
    }

    // The grey (R + G + B) / 3 of the image, or the mask, / 255.
    CImg<float> greyPlane(const SxImageRgbaBytes& image)
    {
        // The sum is divided by 3 in integers before scaling: 10, 20 and 31 give 61 / 3 = 20, then
        // 20 / 255. Alpha, in byte 0, takes no part.
        CImg<float> grey(image.width, image.height, 1, 1);
        for (int y = 0; y < image.height; ++y)
        {
            const uint8_t* p = image.getRow(y);
            for (int x = 0; x < image.width; ++x, p += 4)
                grey(x, y) = (float) ((p[1] + p[2] + p[3]) / 3) / 255.0f;
        }
        return grey;
    }

    CImg<float> greyPlane(const SxImageAlphaByte& mask)
    {
        CImg<float> grey;
        // The plane is the return value, so failure is reported by an exception that
        // watershedSegment turns into false.
        if (! cimgFloatFromAlpha(mask, grey))
            throw std::bad_alloc();
        return grey;
    }

    // 1 at the strict minima below the threshold: smaller than the four
    // neighbours of the position held one pixel inside the border.
    CImg<unsigned char> watershedSeeds(const CImg<float>& gradient, float threshold)
    {
        // Both sides must be at least 3, or the lower clamp bound would exceed the upper one;
        // canSegment checks this beforehand.
        const int w = gradient.width(), h = gradient.height();
        CImg<unsigned char> seeds(w, h, 1, 1, 0);
        for (int y = 0; y < h; ++y)
        {
            const int cy = std::clamp(y, 1, h - 2);
            for (int x = 0; x < w; ++x)
            {
                const int cx = std::clamp(x, 1, w - 2);
                const float e = gradient(x, y);
                // On an edge away from the corners, one of the four neighbours is the pixel
                // itself, so the strict comparison fails and no seed appears there. A corner is
                // compared with four other pixels and can become a seed.
                seeds(x, y) = e < threshold && e < gradient(cx - 1, cy) && e < gradient(cx + 1, cy)
                                      && e < gradient(cx, cy - 1) && e < gradient(cx, cy + 1)
                                  ? 1
                                  : 0;
            }
        }
        return seeds;
    }

    template <typename T>
    void keepSeedsOnly(CImg<T>& values, const CImg<unsigned char>& seeds) noexcept
    {
        // The factor is 0 or 1, so seed pixels keep their value in every channel and all others
        // become 0, which the flood reads as not yet filled.
        cimg_forXYC(values, x, y, c) values(x, y, 0, c) *= (T) seeds(x, y);
    }

    void floodChannels(CImg<float>& values, const CImg<float>& priority)
    {
        // False selects four-neighbour connectivity. CImg takes the non-zero values as seeds, so a
        // seed whose own value is 0 starts nothing.
        values.watershed(priority, false);
    }

    // CImg floods each channel on its own. A channel whose every seed pixel
    // is non-zero has the same seeds as the others, so floods them alike:
    // one flood of the seed numbers serves all such channels.
    void floodChannels(CImg<unsigned char>& values, const CImg<float>& priority)
    {
        const int width = values.width(), height = values.height();
        const size_t count = (size_t) width * (size_t) height;
        const std::vector<float> order(priority.data(), priority.data() + count);
        std::vector<uint32_t> numbers(count, 0u);
        std::vector<size_t> seedAt;
        for (size_t p = 0; p < count; ++p)
        {
            // A pixel counts as a seed when at least one channel is non-zero there; a seed that is
            // black in all channels drops out.
            bool seeded = false;
            for (int c = 0; c < values.spectrum(); ++c)
                seeded = seeded || values.data(0, 0, 0, c)[p] != 0;
            if (seeded)
            {
                seedAt.push_back(p);
                // Numbers start at 1, so 0 stays free to mean an unfilled pixel, and number n
                // belongs to seedAt[n - 1].
                numbers[p] = (uint32_t) seedAt.size();
            }
        }
        bool floodedNumbers = false;
        for (int c = 0; c < values.spectrum(); ++c)
        {
            unsigned char* plane = values.data(0, 0, 0, c);
            // A channel that is 0 at some seed has fewer seeds than the others and needs its own
            // flood, which may fill that pixel from a neighbour. With no seeds at all the test is
            // true and the channel ends up 0.
            const bool sharesTheSeeds = std::all_of(seedAt.begin(), seedAt.end(), [&](size_t p) { return plane[p] != 0; });
            if (sharesTheSeeds)
            {
                // The numbers are flooded once, by the first channel that needs them, and later
                // channels only look their values up.
                if (! floodedNumbers)
                    floodFromNonZeroSeeds(numbers, order, width, height);
                floodedNumbers = true;
                // A seed keeps its own number, so its value is still there
                // when the pixels it reached read it.
                for (size_t p = 0; p < count; ++p)
                    plane[p] = numbers[p] != 0 ? plane[seedAt[numbers[p] - 1]] : 0;
                continue;
            }
            std::vector<uint32_t> own(plane, plane + count);
            floodFromNonZeroSeeds(own, order, width, height);
            std::copy(own.begin(), own.end(), plane);
        }
    }

    // Floods the seeded values in order of rising gradient.
    template <typename T>
    void floodFromSeeds(CImg<T>& values, const CImg<float>& grey, float threshold, float sigma)
    {
        // The copy keeps grey intact, and the gradient is neither raised to a power nor
        // normalised, so the threshold applies to plain gradient magnitudes.
        CImg<float> gradient(grey);
        if (! gradientMagnitudeCImg(gradient, sigma, 1.0f, false))
            throw std::bad_alloc();
        const CImg<unsigned char> seeds = watershedSeeds(gradient, threshold);
        // The blur must come before the other pixels are cleared; afterwards it would mix the seed
        // colours with zeros and spread them beyond the seeds.
        if (sigma != 0.0f)
            dericheBlur(values, sigma);
        keepSeedsOnly(values, seeds);
        // CImg's watershed fills the highest priority first, so the sign is turned: gradients 0.1
        // and 0.4 become -0.1 and -0.4, and the flatter pixel is filled first.
        gradient *= -1.0f;
        floodChannels(values, gradient);
    }

    // An infinite threshold is allowed, and a positive one lets every strict minimum of finite
    // gradient be a seed. NaN is refused, as it would fail every comparison.
    bool canSegment(int width, int height, float threshold, float sigma) noexcept
    {
        return width >= 3 && height >= 3 && ! std::isnan(threshold) && std::isfinite(sigma);
    }
}

using namespace cimgFiltersDetail;

bool blurRgbaCImg(SxImageRgbaBytes& image, float sigma)
{
    if (! image.isValid() || ! std::isfinite(sigma))
        return false;
    // The percentage is resolved once from the larger side, so both axes get the same blur on an
    // image that is not square.
    const float s = percentOfLargestSide(sigma, image.width, image.height);
    return filterRgbPlanes(image, [&](CImg<unsigned char>& planes) { dericheBlur(planes, s); });
}

bool quantizeRgbaCImg(SxImageRgbaBytes& image, int levels)
{
    if (! image.isValid() || levels <= 0)
        return false;
    // The levels are spread over the range of all three planes together, not per channel. The
    // count is known to be positive here, so the cast to unsigned keeps its value.
    return filterRgbPlanes(image, [&](CImg<unsigned char>& planes) { planes.quantize((unsigned int) levels, true); });
}

bool bilateralBlurRgba(SxImageRgbaBytes& image, float spatialSigma, float rangeSigma, float gridPercentage,
                       int repeats)
{
    if (! image.isValid() || ! std::isfinite(spatialSigma) || ! std::isfinite(rangeSigma)
        || ! std::isfinite(gridPercentage) || std::abs(gridPercentage) > (float) std::numeric_limits<int32_t>::max())
        return false;
    // No repeats counts as success, but only after the arguments have passed the checks above.
    if (repeats <= 0)
        return true;
    // The sign flips so that a positive percentage becomes the negative count that
    // samplingForCells reads as a percentage: 12.7 gives -12, or 12 percent of each side.
    const int cells = (int) -gridPercentage;
    const float sigma = percentOfLargestSide(spatialSigma, image.width, image.height);
    // Each repeat filters the result of the one before and takes its guide and value range from it
    // anew.
    return filterRgbPlanes(image, [&](CImg<unsigned char>& planes) {
        for (int i = 0; i < repeats; ++i)
            bilateralOnce(planes, sigma, rangeSigma, cells);
    });
}

bool resizeLanczos(SxImageRgbaBytes& image, float newWidth, float newHeight)
{
    if (! image.isValid() || ! std::isfinite(newWidth) || ! std::isfinite(newHeight))
        return false;
    // This must come before resolveSize, which would turn a 0 into 1. Any size between -1 and 1,
    // such as 0.9, counts as 0.
    if (std::trunc(newWidth) == 0.0f || std::trunc(newHeight) == 0.0f)
    {
        SxImageRgbaBytes empty;
        replacePixels(image, empty);
        return true;
    }
    const int64_t width = resolveSize(newWidth, image.width);
    const int64_t height = resolveSize(newHeight, image.height);
    if (width < 0 || height < 0 || ! SxPixelLimit::isAcceptableSize(width, height))
        return false;
    if (width == image.width && height == image.height)
        return true;

    try
    {
        if (shrinksByMovingAverage(image, width, height))
            return shrinkByMovingAverage(image, (int) width, (int) height);
        // Alpha is resampled as a fourth plane like the colours, which are not weighted by it.
        CImg<unsigned char> planes(image.width, image.height, 1, 4);
        for (int y = 0; y < image.height; ++y)
        {
            const uint8_t* p = image.getRow(y);
            for (int x = 0; x < image.width; ++x, p += 4)
            {
                for (int c = 0; c < 3; ++c)
                    planes(x, y, 0, c) = p[1 + c];
                planes(x, y, 0, 3) = p[0];
            }
        }
        // Interpolation 6 is CImg's Lanczos; the depth of 1 and the 4 channels stay as they are.
        const CImg<unsigned char> resized = planes.get_resize((int) width, (int) height, 1, 4, 6, 0, 0, 0, 0, 0);
        // Frees the source planes before the new raster is allocated, which lowers the peak memory
        // use.
        planes.assign();

        SxImageRgbaBytes replacement((int) width, (int) height);
        if (! replacement.isValid())
            return false;
        for (int y = 0; y < replacement.height; ++y)
        {
            uint8_t* p = replacement.getRow(y);
            for (int x = 0; x < replacement.width; ++x, p += 4)
            {
                for (int c = 0; c < 3; ++c)
                    p[1 + c] = resized(x, y, 0, c);
                p[0] = resized(x, y, 0, 3);
            }
        }
        replacePixels(image, replacement);
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool gradientMagnitudeCImg(CImg<float>& image, float sigma, float exponent, bool normalise)
{
    if (image.is_empty() || std::isnan(sigma) || std::isinf(sigma) || std::isnan(exponent))
        return false;
    try
    {
        // All steps work on a copy, so an exception part way leaves the caller's image as it was.
        CImg<float> work(image);
        if (sigma > 0.0f)
            dericheBlur(work, sigma);
        // Each call returns a list with one image for the axis named, hence index 0. The gradients
        // are separate images, so the loop may overwrite work as it goes.
        const CImgList<float> gx = work.get_gradient("x", 3);
        const CImgList<float> gy = work.get_gradient("y", 3);
        cimg_forXYC(work, x, y, c)
        {
            const float dx = gx[0](x, y, 0, c), dy = gy[0](x, y, 0, c);
            work(x, y, 0, c) = std::sqrt(dx * dx + dy * dy);
        }
        if (exponent != 1.0f)
            work.pow(exponent);
        if (normalise)
            work.normalize(0.0f, 1.0f);
        work.move_to(image);
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool gradientMagnitude(SxImageRgbaBytes& image, float sigma, float exponent, bool normalise)
{
    try
    {
        CImg<float> planes;
        if (! cimgFloatFromRgba(image, planes) || ! gradientMagnitudeCImg(planes, sigma, exponent, normalise))
            return false;
        for (int y = 0; y < image.height; ++y)
        {
            uint8_t* p = image.getRow(y);
            for (int x = 0; x < image.width; ++x, p += 4)
            {
                // Three channels times 85 make 255, so magnitudes of 1 in all of them give white.
                // Larger sums wrap: 4 * 85 = 340 is stored as 84.
                const float sum = planes(x, y, 0, 0) + planes(x, y, 0, 1) + planes(x, y, 0, 2);
                p[1] = p[2] = p[3] = lowByteOfTruncated(sum * 85.0f);
            }
        }
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool gradientMagnitude(SxImageAlphaByte& mask, float sigma, float exponent, bool normalise)
{
    try
    {
        // The chain stops at the first failure, and the mask is written only by its last step.
        CImg<float> plane;
        return cimgFloatFromAlpha(mask, plane) && gradientMagnitudeCImg(plane, sigma, exponent, normalise)
               && alphaFromCImgFloat(mask, plane);
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool watershedSegment(SxImageRgbaBytes& image, float threshold, float sigma)
{
    if (! image.isValid() || ! canSegment(image.width, image.height, threshold, sigma))
        return false;
    try
    {
        // Grey is taken from the original pixels before the planes are filtered. It is built
        // outside filterRgbPlanes, so this function needs its own catch.
        const CImg<float> grey = greyPlane(image);
        return filterRgbPlanes(image, [&](CImg<unsigned char>& planes) {
            floodFromSeeds(planes, grey, threshold, sigma);
        });
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool watershedSegment(SxImageAlphaByte& mask, float threshold, float sigma)
{
    if (! mask.isValid() || ! canSegment(mask.width, mask.height, threshold, sigma))
        return false;
    try
    {
        const CImg<float> grey = greyPlane(mask);
        CImg<float> values(grey);
        // The grey values are mask / 255, so the threshold is scaled alike: 51 becomes 0.2. The
        // flood changes values, which is why it gets its own copy of grey.
        floodFromSeeds(values, grey, threshold / 255.0f, sigma);
        return alphaFromCImgFloat(mask, values);
    }
    catch (const std::exception&)
    {
        return false;
    }
}
