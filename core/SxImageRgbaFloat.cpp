/*
 * Keeps four-float pixels in one zero-filled heap block and copies whole images or rectangles
 * between rasters. The sized and copy constructors get the block from allocate, which on failure
 * leaves the raster empty, so callers ask isValid afterwards. Copying and clearing do nothing
 * without pixels, but setPixel checks neither block nor coordinates.
 */
#include "SxImageRgbaFloat.h"

#include "SxOperationError.h"
#include "SxPixelLimit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

SxImageRgbaFloat::SxImageRgbaFloat() = default;

SxImageRgbaFloat::SxImageRgbaFloat(int w, int h) { allocate(w, h); }

// The base is default-constructed, so none of its state comes from other. If no block can be had,
// the copy stays 0 x 0.
SxImageRgbaFloat::SxImageRgbaFloat(const SxImageRgbaFloat& other) : SxSmartPtr()
{
    if (other.pixels != nullptr && allocate(other.width, other.height))
        std::memcpy(pixels, other.pixels, (size_t) width * height * 16);
}

SxImageRgbaFloat::~SxImageRgbaFloat()
{
    if (ownsPixels)
        std::free(pixels);
}

SxImageRgbaFloat* SxImageRgbaFloat::clone() const { return new (std::nothrow) SxImageRgbaFloat(*this); }

// Must run on a raster that holds no block yet, as in the constructors, since pixels is simply
// overwritten. The sides are set last, so a failure leaves them at 0.
bool SxImageRgbaFloat::allocate(int w, int h)
{
    if (! SxPixelLimit::isAcceptableSize(w, h))
    {
        noteImageAllocationFailure(w, h);
        return false;
    }
    pixels = static_cast<float*>(std::calloc((size_t) w * (size_t) h * 4, sizeof(float)));
    if (pixels == nullptr)
    {
        noteImageAllocationFailure(w, h);
        return false;
    }
    width = w;
    height = h;
    ownsPixels = true;
    return true;
}

SxImageRgbaFloat::Pixel SxImageRgbaFloat::getPixel(int x, int y) const noexcept
{
    Pixel p;
    if (pixels != nullptr && isInside(x, y))
        std::memcpy(p.v, getRow(y) + (size_t) x * 4, 16);
    return p;
}

void SxImageRgbaFloat::readPixelIfInside(float* out, int x, int y) const noexcept
{
    // Outside the raster, out keeps what the caller put there, where getPixel gives four zeros.
    if (pixels != nullptr && isInside(x, y))
        std::memcpy(out, getRow(y) + (size_t) x * 4, 16);
}

void SxImageRgbaFloat::setPixel(float a, float b, float c, float d, int x, int y) noexcept
{
    float* p = getRow(y) + (size_t) x * 4;
    p[0] = a;
    p[1] = b;
    p[2] = c;
    p[3] = d;
}

void SxImageRgbaFloat::clear() noexcept
{
    if (pixels != nullptr)
        std::memset(pixels, 0, (size_t) width * height * 16);
}

void SxImageRgbaFloat::copyPixelsFrom(const SxImageRgbaFloat& source) noexcept
{
    if (pixels == nullptr || source.pixels == nullptr)
        return;
    if (source.width == width && source.height == height)
    {
        std::memmove(pixels, source.pixels, (size_t) width * height * 16);
        return;
    }
    // Differing sizes share their top left corner: 10 x 4 into 6 x 8 copies 6 pixels of 4 rows and
    // leaves the rest of this raster as it was.
    const int w = std::min(width, source.width), h = std::min(height, source.height);
    for (int y = 0; y < h; ++y)
        std::memcpy(getRow(y), source.getRow(y), (size_t) w * 16);
}

void SxImageRgbaFloat::copyRectFrom(const SxImageRgbaFloat& source, const SxRect& rect, const SxPoint& dest) noexcept
{
    if (pixels == nullptr || source.pixels == nullptr)
        return;
    if (! std::isfinite(rect.left) || ! std::isfinite(rect.top) || ! std::isfinite(rect.right)
        || ! std::isfinite(rect.bottom) || ! std::isfinite(dest.x) || ! std::isfinite(dest.y))
        return;

    // Held within +-1e9 so that the integer conversions cannot overflow; the
    // last column and row are the largest integers not beyond right and bottom.
    auto hold = [](float v) { return std::max(-1.0e9f, std::min(1.0e9f, v)); };
    const long long left = (long long) hold(rect.left), top = (long long) hold(rect.top);
    // The right and bottom edges are included: in a source 10 wide, left 2 and right 20 give
    // columns 2 to 9.
    const long long right = std::min((long long) std::floor(hold(rect.right)), (long long) source.width - 1);
    const long long bottom = std::min((long long) std::floor(hold(rect.bottom)), (long long) source.height - 1);
    const long long destX = (long long) hold(dest.x);

    for (long long r = std::max(top, 0LL); r <= bottom; ++r)
    {
        const long long dy = (long long) hold((float) r - rect.top + dest.y);
        if (dy < 0 || dy >= height)
            continue;
        for (long long c = std::max(left, 0LL); c <= right; ++c)
        {
            // c - left counts from the rectangle's own edge, not the clipped one: with left -3 and
            // destX 5, source column 0 lands in column 8.
            const long long dx = destX + (c - left);
            if (dx < 0 || dx >= width)
                continue;
            std::memcpy(getRow((int) dy) + dx * 4, source.getRow((int) r) + c * 4, 16);
        }
    }
}
