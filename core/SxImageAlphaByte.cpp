/*
 * Holds a one-byte-per-pixel mask in a zeroed heap block that the object owns, with rows packed
 * without gaps. The sized and copying constructors go through allocate(), which sets width and
 * height only once the block exists, so a failed allocation leaves an empty 0 x 0 mask. Row, pixel
 * and line writes do nothing when there is no block or the target lies outside it.
 */
#include "SxImageAlphaByte.h"

#include "SxImageRgbaBytes.h"
#include "SxOperationError.h"
#include "SxPixelLimit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

SxImageAlphaByte::SxImageAlphaByte() = default;

SxImageAlphaByte::SxImageAlphaByte(int w, int h) { allocate(w, h); }

SxImageAlphaByte::SxImageAlphaByte(const SxImageRgbaBytes& image)
{
    if (image.pixels == nullptr || ! allocate(image.width, image.height))
        return;

    const size_t count = (size_t) width * height;
    for (size_t i = 0; i < count; ++i)
    {
        // The first of the four bytes is skipped and the other three are averaged as ints: 10, 20
        // and 40 give 70 / 3 = 23.
        const uint8_t* p = image.pixels + i * 4;
        pixels[i] = (uint8_t) (((int) p[1] + p[2] + p[3]) / 3);
    }
}

// Makes a deep copy; SxSmartPtr is default-constructed, so none of the base's state is taken from
// other.
SxImageAlphaByte::SxImageAlphaByte(const SxImageAlphaByte& other) : SxSmartPtr()
{
    if (other.pixels != nullptr && allocate(other.width, other.height))
        std::memcpy(pixels, other.pixels, (size_t) width * height);
}

SxImageAlphaByte::~SxImageAlphaByte() { freePixels(); }

bool SxImageAlphaByte::allocate(int newWidth, int newHeight)
{
    // The old pixels go first, so they are lost even when the new size is refused.
    freePixels();
    width = height = 0;

    if (! SxPixelLimit::isAcceptableSize(newWidth, newHeight))
    {
        noteImageAllocationFailure(newWidth, newHeight);
        return false;
    }

    pixels = static_cast<uint8_t*>(std::calloc((size_t) newWidth * (size_t) newHeight, 1));
    if (pixels == nullptr)
    {
        noteImageAllocationFailure(newWidth, newHeight);
        return false;
    }

    width = newWidth;
    height = newHeight;
    return true;
}

void SxImageAlphaByte::freePixels() noexcept
{
    std::free(pixels);
    pixels = nullptr;
}

void SxImageAlphaByte::setRow(const uint8_t* source, int y) noexcept
{
    if (pixels != nullptr && y >= 0 && y < height)
        std::memcpy(getRowPointer(y), source, (size_t) width);
}

void SxImageAlphaByte::getRow(uint8_t* destination, int y) const noexcept
{
    if (pixels != nullptr && y >= 0 && y < height)
        std::memcpy(destination, getRowPointer(y), (size_t) width);
}

void SxImageAlphaByte::setPixelChecked(uint8_t value, int x, int y, int marker) noexcept
{
    // A marker of 255 blocks the write.
    if (marker != 255 && pixels != nullptr && isInside(x, y))
        pixels[(size_t) y * width + x] = value;
}

void SxImageAlphaByte::drawLine(const SxPoint& from, const SxPoint& to, uint8_t value) noexcept
{
    if (pixels == nullptr)
        return;
    if (! std::isfinite(from.x) || ! std::isfinite(from.y) || ! std::isfinite(to.x) || ! std::isfinite(to.y))
        return;

    // Keep the walk bounded by the mask, whatever the coordinates.
    auto clampCoordinate = [](float v) { return (long long) std::max(-1.0e9f, std::min(1.0e9f, v)); };
    const long long x0 = clampCoordinate(from.x), y0 = clampCoordinate(from.y);
    const long long x1 = clampCoordinate(to.x), y1 = clampCoordinate(to.y);

    // A single point is handled apart because the slope below would divide by zero.
    if (x0 == x1 && y0 == y1)
    {
        if (from.x >= 0 && from.y >= 0 && from.x < width && from.y < height)
            pixels[(size_t) y0 * width + (size_t) x0] = value;
        return;
    }

    const long long dx = x1 - x0, dy = y1 - y0;
    auto put = [&](long long x, long long y)
    {
        if (x < std::min(x0, x1) || x > std::max(x0, x1) || y < std::min(y0, y1) || y > std::max(y0, y1))
            return;
        if (x >= 0 && y >= 0 && x < width && y < height)
            pixels[(size_t) y * width + (size_t) x] = value;
    };

    // Steps along the longer axis so that the line has no gaps: (0, 0) to (4, 2) walks x = 0..4
    // with y = 0, 0, 1, 1, 2.
    if (std::llabs(dx) < std::llabs(dy))
    {
        // Only the walk is cut to the mask; x is still worked out from y0, so clipping doesn't
        // change the slope.
        const long long from_ = std::max(std::min(y0, y1), 0LL);
        const long long to_ = std::min(std::max(y0, y1), (long long) height - 1);
        for (long long y = from_; y <= to_; ++y)
            put(x0 + ((y - y0) * dx) / dy, y);
    }
    else
    {
        const long long from_ = std::max(std::min(x0, x1), 0LL);
        const long long to_ = std::min(std::max(x0, x1), (long long) width - 1);
        for (long long x = from_; x <= to_; ++x)
            put(x, y0 + ((x - x0) * dy) / dx);
    }
}
