/*
 * Wraps each raster kind in a view of its samples, so one blur template can serve them all. A view
 * borrows the raster's pointer and copies nothing, so it must not be used once that memory is
 * freed or reallocated.
 */
#include "imaging/raster/SxRasterView.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/raster/FloatPlane.h"

// Width counts pixels, not bytes; the channel count of 4 is what makes row() step whole colour
// pixels.
SxRasterView<uint8_t> viewOf(SxImageRgbaBytes& image) noexcept { return { image.pixels, image.width, image.height, 4 }; }
SxRasterView<const uint8_t> viewOf(const SxImageRgbaBytes& image) noexcept
{
    return { image.pixels, image.width, image.height, 4 };
}
SxRasterView<uint8_t> viewOf(SxImageAlphaByte& mask) noexcept { return { mask.pixels, mask.width, mask.height, 1 }; }
SxRasterView<const uint8_t> viewOf(const SxImageAlphaByte& mask) noexcept
{
    return { mask.pixels, mask.width, mask.height, 1 };
}
SxRasterView<float> viewOf(FloatPlane& plane) noexcept { return { plane.data, plane.width, plane.height, 1 }; }
SxRasterView<const float> viewOf(const FloatPlane& plane) noexcept
{
    return { plane.data, plane.width, plane.height, 1 };
}
SxRasterView<uint16_t> viewOf(Plane16& plane) noexcept { return { plane.data, plane.width, plane.height, 1 }; }
SxRasterView<const uint16_t> viewOf(const Plane16& plane) noexcept
{
    return { plane.data, plane.width, plane.height, 1 };
}
