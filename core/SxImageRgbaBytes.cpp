/*
 * Implements the raster's lifetime and its basic pixel work: access by pixel, row, column and
 * channel, fills, copies, flips and simple measurements. Owned memory comes from allocate and goes
 * back through freePixels, with ownsPixels telling it apart from wrapped memory. Freeing the
 * pixels does not reset width and height, so a raster can have a size but no pixels, and many
 * methods test the pointer as well as the bounds. The identifier names the raster's swap file,
 * which the destructor removes.
 */
#include "SxImageRgbaBytes.h"

#include "SxApplicationFolder.h"
#include "SxImageAlphaByte.h"
#include "SxOperationError.h"
#include "SxPixelLimit.h"
#include "SxPixelOps.h"
#include "platform/LargeBlockAllocation.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
    // Atomic so that images made on two threads never share a swap file name.
    std::atomic<int> nextIdentifier { 1 };

    int channelOffset(int channel) noexcept
    {
        return (channel == 0 || channel == 1 || channel == 2) ? channel : 3;
    }
}

juce::String SxImageRgbaBytes::takeNextIdentifier()
{
    return juce::String(nextIdentifier.fetch_add(1));
}

SxImageRgbaBytes::SxImageRgbaBytes() : identifier(takeNextIdentifier()) {}

SxImageRgbaBytes::SxImageRgbaBytes(int w, int h) : identifier(takeNextIdentifier())
{
    // A refused size is not reported here; callers find out through isValid().
    allocate(w, h);
}

SxImageRgbaBytes::SxImageRgbaBytes(int w, int h, uint8_t* pixelsToWrap) : identifier(takeNextIdentifier())
{
    // ownsPixels stays false, which is what keeps freePixels from freeing the caller's memory. A
    // null pointer or a side of 0 or less gives an empty raster.
    if (pixelsToWrap != nullptr && w > 0 && h > 0)
    {
        pixels = pixelsToWrap;
        width = w;
        height = h;
    }
}

// The copy takes an identifier of its own and starts out unswapped, so destroying either raster
// cannot delete the other's swap file. If the source has a size but no pixels, the copy is a
// zero-filled raster of that size.
SxImageRgbaBytes::SxImageRgbaBytes(const SxImageRgbaBytes& other)
    : SxSmartPtr(), identifier(takeNextIdentifier())
{
    if (allocate(other.width, other.height))
        copyPixelsFrom(other);
}

SxImageRgbaBytes::~SxImageRgbaBytes()
{
    freePixels();

    // Only a raster marked as swapped has a file to remove, and without an application folder
    // there is no place to look for it.
    if (swappedToDisk && identifier.isNotEmpty())
    {
        const auto folder = getApplicationFolder();
        if (folder != juce::File())
            folder.getChildFile(identifier + ".tmp").deleteFile();
    }
}

SxImageRgbaBytes* SxImageRgbaBytes::clone() const
{
    // Null only means that the object itself could not be made. If its pixels could not be
    // allocated, the result is an empty raster, so callers need to test isValid() as well.
    return new (std::nothrow) SxImageRgbaBytes(*this);
}

bool SxImageRgbaBytes::allocate(int newWidth, int newHeight)
{
    // The old pixels go first and the size is zeroed, so after a failure the previous image is
    // gone and the raster is consistently empty.
    freePixels();
    width = height = 0;

    if (! SxPixelLimit::isAcceptableSize(newWidth, newHeight))
    {
        noteImageAllocationFailure(newWidth, newHeight);
        return false;
    }

    // Widened before multiplying: 30000 x 30000 x 4 is 3,600,000,000, more than a 32-bit int
    // holds.
    const size_t bytes = (size_t) newWidth * (size_t) newHeight * 4;
    // calloc makes every pixel 0, 0, 0, 0, fully transparent, and pairs with std::free in
    // freePixels.
    pixels = static_cast<uint8_t*>(std::calloc(bytes, 1));
    if (pixels == nullptr)
    {
        noteImageAllocationFailure(newWidth, newHeight);
        return false;
    }
    LargeBlockAllocation::adviseHugePages(pixels, bytes);

    width = newWidth;
    height = newHeight;
    ownsPixels = true;
    return true;
}

// Width and height are left alone; a caller that wants an empty raster resets them itself, as
// allocate does.
void SxImageRgbaBytes::freePixels() noexcept
{
    if (ownsPixels)
        std::free(pixels);
    pixels = nullptr;
    ownsPixels = false;
}

uint32_t SxImageRgbaBytes::getPixel(int x, int y) const noexcept
{
    // Reading outside the image gives 0, the same value as a transparent black pixel.
    if (pixels == nullptr || ! isInside(x, y))
        return 0;
    return loadPixelWord(getRow(y) + (size_t) x * 4);
}

void SxImageRgbaBytes::getPixelBytes(uint8_t* out, int x, int y) const noexcept
{
    storePixelWord(out, getPixel(x, y));
}

// Unlike getPixelBytes, which writes zeros for a position outside, this leaves out untouched, so
// the caller can preset a fallback.
void SxImageRgbaBytes::readPixelIfInside(uint8_t* out, int x, int y) const noexcept
{
    if (pixels != nullptr && isInside(x, y))
        std::memcpy(out, getRow(y) + (size_t) x * 4, 4);
}

// Neither setter checks anything: the raster must have pixels and (x, y) must lie inside it,
// otherwise memory outside the image is written.
void SxImageRgbaBytes::setPixel(uint32_t value, int x, int y) noexcept
{
    storePixelWord(getRow(y) + (size_t) x * 4, value);
}

void SxImageRgbaBytes::setPixelBytes(const uint8_t* bytes, int x, int y) noexcept
{
    std::memcpy(getRow(y) + (size_t) x * 4, bytes, 4);
}

void SxImageRgbaBytes::setRowPixels(const uint8_t* source, int y) noexcept
{
    if (pixels != nullptr && y >= 0 && y < height)
        std::memcpy(getRow(y), source, (size_t) width * 4);
}

void SxImageRgbaBytes::getRowPixels(uint8_t* destination, int y) const noexcept
{
    if (pixels != nullptr && y >= 0 && y < height)
        std::memcpy(destination, getRow(y), (size_t) width * 4);
}

void SxImageRgbaBytes::getColumnPixels(uint32_t* destination, int x) const noexcept
{
    // Goes through the checked getPixel, so a column outside the image fills the destination with
    // zeros. The destination needs room for height values.
    for (int y = 0; y < height; ++y)
        destination[y] = getPixel(x, y);
}

void SxImageRgbaBytes::getColumnPixels(uint8_t* destination, int x) const noexcept
{
    for (int y = 0; y < height; ++y)
        storePixelWord(destination + (size_t) y * 4, getPixel(x, y));
}

void SxImageRgbaBytes::setColumnPixels(const uint32_t* source, int x) noexcept
{
    // Only the column is checked here because setPixel checks nothing; the raster must also have
    // its pixels.
    if (x < 0 || x >= width)
        return;
    for (int y = 0; y < height; ++y)
        setPixel(source[y], x, y);
}

void SxImageRgbaBytes::setColumnPixels(const uint8_t* source, int x) noexcept
{
    if (x < 0 || x >= width)
        return;
    for (int y = 0; y < height; ++y)
        setPixel(loadPixelWord(source + (size_t) y * 4), x, y);
}

void SxImageRgbaBytes::getChannel(SxImageAlphaByte& destination, int channel) const noexcept
{
    // The sizes have to match exactly; otherwise nothing is copied and the destination keeps its
    // content.
    if (destination.width != width || destination.height != height || pixels == nullptr)
        return;
    const int offset = channelOffset(channel);
    const size_t count = (size_t) width * height;
    // Both rasters are packed, so one index runs through them without regard to rows. For red,
    // pixel 10 is byte 10 x 4 + 1 = 41.
    for (size_t i = 0; i < count; ++i)
        destination.pixels[i] = pixels[i * 4 + offset];
}

void SxImageRgbaBytes::setChannel(const SxImageAlphaByte& source, int channel) noexcept
{
    if (source.width != width || source.height != height || pixels == nullptr)
        return;
    const int offset = channelOffset(channel);
    const size_t count = (size_t) width * height;
    for (size_t i = 0; i < count; ++i)
        pixels[i * 4 + offset] = source.pixels[i];
}

void SxImageRgbaBytes::clear() noexcept
{
    for (int y = 0; y < height && pixels != nullptr; ++y)
        std::memset(getRow(y), 0, (size_t) width * 4);
}

void SxImageRgbaBytes::fill(uint32_t value) noexcept
{
    if (pixels == nullptr)
        return;
    const size_t count = (size_t) width * height;
    for (size_t i = 0; i < count; ++i)
        storePixelWord(pixels + i * 4, value);
}

void SxImageRgbaBytes::fillRect(SxRect& rect, uint32_t value) noexcept
{
    // The clipping works on the caller's rect, so it comes back changed even when there are no
    // pixels to fill.
    const SxPixelSpan span = clipRectToImage(rect, width, height);
    if (span.isEmpty() || pixels == nullptr)
        return;

    for (int y = span.top; y <= span.bottom; ++y)
    {
        uint8_t* row = getRow(y);
        for (int x = span.left; x <= span.right; ++x)
            storePixelWord(row + (size_t) x * 4, value);
    }
}

void SxImageRgbaBytes::copyPixelsFrom(const SxImageRgbaBytes& source) noexcept
{
    if (pixels == nullptr || source.pixels == nullptr)
        return;

    if (source.width == width && source.height == height)
    {
        // memmove, because two rasters can wrap the same memory.
        std::memmove(pixels, source.pixels, (size_t) width * height * 4);
        return;
    }

    const int copyWidth = std::min(width, source.width);
    const int copyHeight = std::min(height, source.height);
    for (int y = 0; y < copyHeight; ++y)
        std::memcpy(getRow(y), source.getRow(y), (size_t) copyWidth * 4);
}

bool SxImageRgbaBytes::isEqualTo(const SxImageRgbaBytes& other) const noexcept
{
    if (width != other.width || height != other.height)
        return false;
    // Two rasters of equal size that both lack pixels are equal; one with and one without are not.
    // Identifiers and swap state are not compared.
    if (pixels == nullptr || other.pixels == nullptr)
        return pixels == other.pixels;
    return std::memcmp(pixels, other.pixels, (size_t) width * height * 4) == 0;
}

void SxImageRgbaBytes::flip(bool horizontal) noexcept
{
    if (pixels == nullptr)
        return;

    if (horizontal)
    {
        for (int y = 0; y < height; ++y)
        {
            uint32_t* row = reinterpret_cast<uint32_t*>(getRow(y));
            // Swaps whole pixels from the edges inward, so the bytes within a pixel keep their
            // order. At width 5, columns 0 and 4 and columns 1 and 3 change places and column 2
            // stays.
            for (int j = 0; j < width / 2; ++j)
                std::swap(row[j], row[width - 1 - j]);
        }
        return;
    }

    // Flipping top to bottom swaps whole rows through one spare row; the middle row of an odd
    // height stays.
    const size_t stride = (size_t) width * 4;
    juce::HeapBlock<uint8_t> temp(stride);
    for (int i = 0; i < height / 2; ++i)
    {
        uint8_t* a = getRow(i);
        uint8_t* b = getRow(height - 1 - i);
        std::memcpy(temp.get(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, temp.get(), stride);
    }
}

SxRect SxImageRgbaBytes::getBoundsAboveThreshold(uint8_t threshold) const noexcept
{
    // Looks at the alpha byte only. The bounds include the last row and column that hit; if no
    // pixel hits, the starting values come back as (width, height, 0, 0).
    int minX = width, minY = height, maxX = 0, maxY = 0;
    for (int y = 0; y < height && pixels != nullptr; ++y)
    {
        const uint8_t* row = getRow(y);
        for (int x = 0; x < width; ++x)
        {
            if (row[(size_t) x * 4] > threshold)
            {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    return { (float) minX, (float) minY, (float) maxX, (float) maxY };
}

// Treats the pixel as a vector, x = red - blue and y = green - alpha, and returns its angle in
// radians, from -pi to pi. Red 200, blue 100, green 150 and alpha 50 give (100, 100), an angle of
// about 0.785. A NaN position fails the range test and gives 0.
float SxImageRgbaBytes::vectorAngleAt(float x, float y) const noexcept
{
    // Positions that truncate outside the image read 0; checking before the
    // cast keeps far-out floats from overflowing the integer conversion.
    if (! (x > -1.0f && x < (float) width && y > -1.0f && y < (float) height))
        return 0.0f;

    const uint32_t p = getPixel((int) x, (int) y);
    const float a = (float) (p & 0xff), r = (float) ((p >> 8) & 0xff);
    const float g = (float) ((p >> 16) & 0xff), b = (float) ((p >> 24) & 0xff);
    const float vx = r - b, vy = g - a;
    const float length = std::sqrt(vx * vx + vy * vy);
    // With red equal to blue and green equal to alpha there is no direction, and the division
    // below would be by zero.
    if (length == 0.0f)
        return 0.0f;
    return std::atan2(vy / length, vx / length);
}
