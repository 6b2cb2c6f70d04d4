/*
 * Manages float and 16-bit single-channel rasters and converts between them and byte masks.
 * Validity is carried by the fields: a constructor or allocation that fails leaves data null and
 * the size zero, so callers test for that instead of catching an error.
 */
#include "FloatPlane.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxPixelLimit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

FloatPlane::FloatPlane(int w, int h)
{
    if (! SxPixelLimit::isAcceptableSize(w, h))
        return;
    // calloc pairs with the std::free in the destructor; the two must change together.
    data = static_cast<float*>(std::calloc((size_t) w * (size_t) h, sizeof(float)));
    if (data == nullptr)
        return;
    width = w;
    height = h;
    ownsData = true;
}

FloatPlane::FloatPlane(int w, int h, float* samplesToView) noexcept
{
    if (samplesToView == nullptr || w <= 0 || h <= 0)
        return;
    // ownsData stays false, which is what keeps the destructor from freeing the caller's samples.
    data = samplesToView;
    width = w;
    height = h;
}

FloatPlane* FloatPlane::clone() const
{
    if (! isValid())
        return nullptr;
    auto* copy = new (std::nothrow) FloatPlane(width, height);
    if (copy == nullptr)
        return nullptr;
    // The object and its samples are allocated separately, so the second can fail after the first
    // succeeded.
    if (! copy->isValid())
    {
        delete copy;
        return nullptr;
    }
    std::memcpy(copy->data, data, (size_t) width * (size_t) height * sizeof(float));
    return copy;
}

FloatPlane::~FloatPlane()
{
    if (ownsData)
        std::free(data);
}

FloatPlaneRange& FloatPlane::getRange(FloatPlaneRange& range) const noexcept
{
    float smallest = 65535.0f, largest = -65535.0f;
    if (data != nullptr && width > 0 && height > 0)
    {
        const size_t count = (size_t) width * (size_t) height;
        for (size_t i = 0; i < count; ++i)
        {
            const float v = data[i];
            if (v < smallest)
                smallest = v;
            // Not an else branch: a single sample of 5 has to set both ends.
            if (v > largest)
                largest = v;
        }
    }

    range.minimum = smallest;
    range.maximum = largest;
    range.further[0] = 1.0f;
    range.further[1] = range.further[2] = range.further[3] = 0.0f;
    return range;
}

Plane16::~Plane16() { freeSamples(); }

void Plane16::freeSamples() noexcept
{
    std::free(data);
    // Cleared so that a later allocate or the destructor frees null, which does nothing.
    data = nullptr;
    width = height = 0;
}

bool Plane16::allocate(int newWidth, int newHeight)
{
    // The old samples go first, so a refused size loses them.
    freeSamples();
    if (! SxPixelLimit::isAcceptableSize(newWidth, newHeight))
        return false;
    data = static_cast<uint16_t*>(std::calloc((size_t) newWidth * (size_t) newHeight, sizeof(uint16_t)));
    if (data == nullptr)
        return false;
    width = newWidth;
    height = newHeight;
    return true;
}

Plane16& alphaToPlane16(Plane16& plane, const SxImageAlphaByte& mask)
{
    plane.freeSamples();
    if (! mask.isValid() || ! plane.allocate(mask.width, mask.height))
        return plane;

    const size_t count = (size_t) mask.width * (size_t) mask.height;
    // Reads the mask as one run without row padding; 128 becomes 33023.
    for (size_t i = 0; i < count; ++i)
        plane.data[i] = (uint16_t) (mask.pixels[i] * 256 + 255);
    return plane;
}

void setFromFloatPlane(SxImageAlphaByte& mask, const FloatPlane& plane) noexcept
{
    if (mask.pixels == nullptr || plane.data == nullptr || plane.width <= 0 || plane.height <= 0)
        return;

    // Mask pixels outside the common area keep their values.
    const int w = std::min(mask.width, plane.width);
    const int h = std::min(mask.height, plane.height);
    for (int y = 0; y < h; ++y)
    {
        uint8_t* row = mask.getRowPointer(y);
        const float* samples = plane.data + (size_t) y * (size_t) plane.width;
        for (int x = 0; x < w; ++x)
        {
            const float v = samples[x] * 255.0f;
            // NaN fails the first comparison and gives 0. Large values are caught before the cast,
            // which is undefined outside int's range; 0.5 gives 127.
            row[x] = v > 0.0f ? (v >= 255.0f ? (uint8_t) 255 : (uint8_t) (int) v) : (uint8_t) 0;
        }
    }
}
