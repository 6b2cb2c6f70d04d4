#pragma once

// A plain view of a raster's samples (rows packed, Channels samples a pixel)
// that lets the blurs treat every raster kind alike.

#include "imaging/raster/SxBlurArea.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

class FloatPlane;
class SxImageAlphaByte;
class SxImageRgbaBytes;
struct Plane16;

template <typename Sample>
struct SxRasterView
{
    Sample* data = nullptr;
    int width = 0;
    int height = 0;
    int channels = 1;

    bool isValid() const noexcept { return data != nullptr && width > 0 && height > 0; }
    Sample* row(int y) const noexcept { return data + (size_t) y * (size_t) width * (size_t) channels; }
    operator SxRasterView<const Sample>() const noexcept { return { data, width, height, channels }; }
};

SxRasterView<uint8_t> viewOf(SxImageRgbaBytes& image) noexcept;
SxRasterView<const uint8_t> viewOf(const SxImageRgbaBytes& image) noexcept;
SxRasterView<uint8_t> viewOf(SxImageAlphaByte& mask) noexcept;
SxRasterView<const uint8_t> viewOf(const SxImageAlphaByte& mask) noexcept;
SxRasterView<float> viewOf(FloatPlane& plane) noexcept;
SxRasterView<const float> viewOf(const FloatPlane& plane) noexcept;
SxRasterView<uint16_t> viewOf(Plane16& plane) noexcept;
SxRasterView<const uint16_t> viewOf(const Plane16& plane) noexcept;

// Copies the area's pixels from source to destination (same positions).
template <typename Sample>
void copyRasterArea(const SxRasterView<const Sample>& source, const SxRasterView<Sample>& destination,
                    const SxBlurArea& area) noexcept
{
    const size_t channels = (size_t) source.channels;
    const size_t count = (size_t) (area.right - area.left + 1) * channels;
    for (int y = area.top; y <= area.bottom; ++y)
        std::memcpy(destination.row(y) + (size_t) area.left * channels, source.row(y) + (size_t) area.left * channels,
                    count * sizeof(Sample));
}

// A private copy of the whole raster in storage; an invalid view when memory
// runs out.
template <typename Sample>
SxRasterView<const Sample> copyOfRaster(const SxRasterView<const Sample>& source,
                                        std::vector<std::remove_const_t<Sample>>& storage)
{
    const size_t count = (size_t) source.width * (size_t) source.height * (size_t) source.channels;
    try
    {
        storage.assign(source.data, source.data + count);
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
    return { storage.data(), source.width, source.height, source.channels };
}
