/*
 * Draws an image, or one flat colour shaped by a mask, at a possibly fractional position. Both
 * entry points take the same path: check the arguments, bring the raster to the drawn size, then
 * walk the covered destination pixels and composite them one at a time. The checks and the resize
 * come before the first write, so a false return leaves the destination as it was.
 */
#include "imaging/blend/SxDrawAtPoint.h"

#include "core/SxGeometry.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
    // The raster itself when it already has the size, else a resized copy
    // kept in storage; null when the resize is refused.
    template <typename Raster>
    const Raster* drawnAtSize(const Raster& raster, int width, int height, std::unique_ptr<Raster>& storage)
    {
        if (raster.width == width && raster.height == height)
            return &raster;
        // The resize changes its raster in place, so it works on a copy of the caller's const one.
        // The returned pointer can lead into storage, which therefore has to outlive the drawing.
        storage = std::make_unique<Raster>(raster);
        if (!storage->isValid() || !storage->resize(width, height, Raster::Resample::box))
            return nullptr;
        return storage.get();
    }

    void compositeOverDrawnPixel(uint8_t* pixel, int alpha, int red, int green, int blue) noexcept
    {
        if (alpha <= 0)
            return;
        if (alpha >= 255)
        {
            pixel[0] = 255;
            pixel[1] = (uint8_t) red;
            pixel[2] = (uint8_t) green;
            pixel[3] = (uint8_t) blue;
            return;
        }
        // m is the part of the old alpha that still shows: (255 - alpha) x old alpha / 255,
        // rounded without a division. With alpha from 1 to 254 here, newAlpha stays within 1 to
        // 255, so the reciprocal is finite. For example, alpha 128 and red 200 over an opaque red
        // 100 give m = 127, newAlpha = 255 and (100 x 127 + 200 x 128) / 255 = 150.
        int m = (255 - alpha) * pixel[0] + 128;
        m = (m + (m >> 8)) >> 8;
        const int newAlpha = alpha + m;
        const double reciprocal = 1.0 / (double) newAlpha;
        const int source[3] = { red, green, blue };
        for (int c = 0; c < 3; ++c)
            pixel[c + 1] = (uint8_t) ((double) (pixel[c + 1] * m + source[c] * alpha) * reciprocal);
        pixel[0] = (uint8_t) newAlpha;
    }

    // Calls draw(pixel, sourceX, sourceY) for every destination pixel the
    // rectangle covers inside the destination.
    template <typename Draw>
    void forEachDrawnPixel(SxImageRgbaBytes& destination, int width, int height, const SxPoint& topLeft, Draw&& draw)
    {
        const double px = topLeft.x, py = topLeft.y;
        // The start is truncated and the end rounded up, so a fractional corner touches one more
        // row or column than the size. With px = 2.5 and width 3, columns 2 to 5 are visited and
        // read source columns 0, 0, 1 and 2; the first is -0.5 truncated toward zero.
        const int firstRow = (int) std::max(std::trunc(py), 0.0);
        const int firstColumn = (int) std::max(std::trunc(px), 0.0);
        const int endRow = (int) std::min(std::ceil(py + height), (double) destination.height);
        const int endColumn = (int) std::min(std::ceil(px + width), (double) destination.width);
        for (int y = firstRow; y < endRow; ++y)
        {
            if (y >= py + height)
                break;
            const int sourceY = (int) (y - py);
            for (int x = firstColumn; x < endColumn && x < px + width; ++x)
            {
                const int sourceX = (int) (x - px);
                if (sourceX < 0 || sourceY < 0 || sourceX >= width || sourceY >= height)
                    continue;
                draw(destination.getRow(y) + (size_t) x * 4, sourceX, sourceY);
            }
        }
    }

    bool drawAtPointAllowed(const SxImageRgbaBytes& destination, int width, int height, const SxPoint& topLeft)
    {
        // The 1e9 limit keeps the corner within int range for the conversions in
        // forEachDrawnPixel.
        return width > 0 && height > 0 && topLeft.isFinite() && std::abs(topLeft.x) < 1.0e9f
            && std::abs(topLeft.y) < 1.0e9f && destination.isValid();
    }
}

bool drawImageAt(SxImageRgbaBytes& destination, const SxImageRgbaBytes& image, int width, int height,
                 const SxPoint& topLeft)
{
    if (!drawAtPointAllowed(destination, width, height, topLeft) || !image.isValid())
        return false;
    std::unique_ptr<SxImageRgbaBytes> resized;
    const SxImageRgbaBytes* drawn = drawnAtSize(image, width, height, resized);
    if (drawn == nullptr)
        return false;
    forEachDrawnPixel(destination, width, height, topLeft, [drawn](uint8_t* pixel, int x, int y) {
        const uint8_t* source = drawn->getRow(y) + (size_t) x * 4;
        compositeOverDrawnPixel(pixel, source[0], source[1], source[2], source[3]);
    });
    return true;
}

bool drawColourThroughMaskAt(SxImageRgbaBytes& destination, const SxImageAlphaByte& mask, uint32_t colour, int width,
                             int height, const SxPoint& topLeft)
{
    if (!drawAtPointAllowed(destination, width, height, topLeft) || !mask.isValid())
        return false;
    std::unique_ptr<SxImageAlphaByte> resized;
    const SxImageAlphaByte* drawn = drawnAtSize(mask, width, height, resized);
    if (drawn == nullptr)
        return false;
    const float colourAlpha = (float) (colour & 0xffu);
    const int red = (int) ((colour >> 8) & 0xffu), green = (int) ((colour >> 16) & 0xffu),
              blue = (int) ((colour >> 24) & 0xffu);
    forEachDrawnPixel(destination, width, height, topLeft, [&](uint8_t* pixel, int x, int y) {
        // The colour's alpha scales the mask byte: alpha 128 with mask 100 gives 50.2, cut to 50.
        // Alpha 255 passes the mask byte through unchanged.
        const int coverage = (int) (colourAlpha / 255.0f * (float) drawn->getRowPointer(y)[x]);
        compositeOverDrawnPixel(pixel, coverage, red, green, blue);
    });
    return true;
}
