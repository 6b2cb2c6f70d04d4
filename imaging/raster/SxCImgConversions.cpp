/*
 * Moves pixels between interleaved rasters, where a colour pixel is four bytes with alpha first,
 * and CImg images, which hold one whole plane per channel. Towards CImg, makeCImg allocates an
 * image of the raster's size, has a lambda fill it and hands it over once complete. Back again,
 * sharedArea finds the overlap and the samples go into the raster's existing pixels. Colour writes
 * share writeColourPlanes, which is told how to convert a sample and whether alpha becomes 255.
 */
#include "imaging/raster/SxCImgConversions.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

using cimg_library::CImg;

namespace cimgConversionsDetail
{
    // The overlap is the smaller width and the smaller height: a 100 x 50 raster and an 80 x 60
    // image share 80 x 50. On false, width and height stay unset, so callers must return before
    // reading them.
    template <typename Raster, typename Image>
    bool sharedArea(const Raster& raster, const Image& image, int channels, int& width, int& height) noexcept
    {
        if (! raster.isValid() || image.is_empty() || image.spectrum() < channels)
            return false;
        width = std::min(raster.width, image.width());
        height = std::min(raster.height, image.height());
        return true;
    }

    // Runs make() into a fresh CImg and moves it into out only on success.
    template <typename T, typename Make>
    bool makeCImg(CImg<T>& out, int width, int height, int channels, Make make)
    {
        // CImg reports a failed allocation by throwing, and its exceptions derive from
        // std::exception. As out is touched only by the final move, a throw while allocating or
        // filling leaves the caller's image as it was.
        try
        {
            CImg<T> made(width, height, 1, channels);
            make(made);
            made.move_to(out);
            return true;
        }
        catch (const std::exception&)
        {
            return false;
        }
    }

    uint8_t clampedScaled(float value) noexcept
    {
        // NaN is tested first because clamp would pass it on and its conversion to a byte is
        // undefined. Otherwise 0.5 gives 127.5 and so 127, and 1.2 is held at 255.
        return std::isnan(value) ? 0 : (uint8_t) std::clamp(value * 255.0f, 0.0f, 255.0f);
    }

    // Planes 0 to 2 into R, G, B through convert over the shared area; alpha
    // set to 255 when asked.
    template <typename T, typename Convert>
    bool writeColourPlanes(SxImageRgbaBytes& image, const CImg<T>& planes, bool setOpaque, Convert convert) noexcept
    {
        int width, height;
        if (! sharedArea(image, planes, 3, width, height))
            return false;
        for (int y = 0; y < height; ++y)
        {
            uint8_t* p = image.getRow(y);
            for (int x = 0; x < width; ++x, p += 4)
            {
                if (setOpaque)
                    p[0] = 255;
                for (int c = 0; c < 3; ++c)
                    p[1 + c] = convert(planes(x, y, 0, c));
            }
        }
        return true;
    }
}

using namespace cimgConversionsDetail;

unsigned char lowByteOfTruncated(float value) noexcept
{
    if (std::isnan(value))
        return 0;
    // Holding the value within 1e18 either way keeps the int64_t conversion defined, infinities
    // included. The low byte then wraps: 300.7 gives 300 and so 44, and -1 gives 255.
    const double held = std::clamp((double) value, -1.0e18, 1.0e18);
    return (unsigned char) ((uint64_t) (int64_t) held & 0xffu);
}

bool cimgFromAlpha(const SxImageAlphaByte& mask, CImg<unsigned char>& out)
{
    if (! mask.isValid())
        return false;
    return makeCImg(out, mask.width, mask.height, 1, [&](CImg<unsigned char>& made) {
        std::copy_n(mask.pixels, (size_t) mask.width * (size_t) mask.height, made.data());
    });
}

bool alphaFromCImg(SxImageAlphaByte& mask, const CImg<unsigned char>& plane)
{
    int width, height;
    if (! sharedArea(mask, plane, 1, width, height))
        return false;
    // Copied row by row because plane and mask may differ in width, so their rows need not start
    // at the same offsets.
    for (int y = 0; y < height; ++y)
        std::copy_n(plane.data(0, y), width, mask.getRowPointer(y));
    return true;
}

bool cimgFloatFromAlpha(const SxImageAlphaByte& mask, CImg<float>& out)
{
    if (! mask.isValid())
        return false;
    return makeCImg(out, mask.width, mask.height, 1, [&](CImg<float>& made) {
        const size_t count = (size_t) mask.width * (size_t) mask.height;
        for (size_t i = 0; i < count; ++i)
            made[i] = (float) mask.pixels[i] / 255.0f;
    });
}

bool alphaFromCImgFloat(SxImageAlphaByte& mask, const CImg<float>& plane)
{
    int width, height;
    if (! sharedArea(mask, plane, 1, width, height))
        return false;
    for (int y = 0; y < height; ++y)
    {
        const float* in = plane.data(0, y);
        uint8_t* out = mask.getRowPointer(y);
        // Values above 1 wrap here instead of saturating as in clampedScaled: 1.01 gives 257 and
        // so 1.
        for (int x = 0; x < width; ++x)
            out[x] = lowByteOfTruncated(in[x] * 255.0f);
    }
    return true;
}

bool cimgFromRgba(const SxImageRgbaBytes& image, CImg<unsigned char>& out)
{
    if (! image.isValid())
        return false;
    return makeCImg(out, image.width, image.height, 3, [&](CImg<unsigned char>& made) {
        for (int y = 0; y < image.height; ++y)
        {
            const uint8_t* p = image.getRow(y);
            for (int x = 0; x < image.width; ++x, p += 4)
                for (int c = 0; c < 3; ++c)
                    made(x, y, 0, c) = p[1 + c];
        }
    });
}

bool rgbaFromCImg(SxImageRgbaBytes& image, const CImg<unsigned char>& planes)
{
    return writeColourPlanes(image, planes, false, [](unsigned char v) { return v; });
}

bool rgbaFromCImgFloat(SxImageRgbaBytes& image, const CImg<float>& planes)
{
    return writeColourPlanes(image, planes, true, clampedScaled);
}

bool rgbaFromCImgFloatKeepAlpha(SxImageRgbaBytes& image, const CImg<float>& planes)
{
    return writeColourPlanes(image, planes, false, clampedScaled);
}

bool cimgFloatFromRgba(const SxImageRgbaBytes& image, CImg<float>& out)
{
    if (! image.isValid())
        return false;
    return makeCImg(out, image.width, image.height, 3, [&](CImg<float>& made) {
        for (int y = 0; y < image.height; ++y)
        {
            const uint8_t* p = image.getRow(y);
            for (int x = 0; x < image.width; ++x, p += 4)
                for (int c = 0; c < 3; ++c)
                    made(x, y, 0, c) = (float) p[1 + c] / 255.0f;
        }
    });
}
