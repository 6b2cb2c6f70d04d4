/*
 * Moves pixels to new places by random offsets or by offsets read from a texture, and builds a
 * canvas effect on the latter. Each mover first lays the source down in the destination, then
 * writes pixels from an unchanged source, so places that receive nothing keep their original
 * value. When both rasters are one object, a private copy acts as that source. The canvas effect
 * displaces first and then runs a median filter over the result.
 */
#include "imaging/texture/SxPixelScatter.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxResourceArchive.h"
#include "imaging/blur/SxMedianFilter.h"
#include "imaging/maths/SxSharedRandom.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
    bool isUsableScatterSize(float value) noexcept { return std::isfinite(value) && value >= 0.0f; }

    // A private copy when source and destination are one raster.
    template <typename Raster>
    const Raster& scatterSourceOf(const Raster& source, const Raster& destination, std::unique_ptr<Raster>& copy)
    {
        // Only the addresses are compared. The caller owns the copy through the pointer it passes
        // in, so it must keep that pointer alive as long as it uses the returned reference.
        if (&source != &destination)
            return source;
        copy = std::make_unique<Raster>(source);
        return *copy;
    }

    // These overloads give the template one way to address a pixel in either raster type. They
    // check no bounds, so callers test the position first.
    uint8_t* scatterPixel(SxImageRgbaBytes& image, int x, int y) noexcept { return image.getRow(y) + (size_t) x * 4; }
    const uint8_t* scatterPixel(const SxImageRgbaBytes& image, int x, int y) noexcept
    {
        return image.getRow(y) + (size_t) x * 4;
    }
    uint8_t* scatterPixel(SxImageAlphaByte& mask, int x, int y) noexcept { return mask.getRowPointer(y) + x; }
    const uint8_t* scatterPixel(const SxImageAlphaByte& mask, int x, int y) noexcept
    {
        return mask.getRowPointer(y) + x;
    }

    // Shared body of both diffuse overloads; pixelBytes must be the pixel size of Raster, 4 for
    // colour and 1 for masks.
    template <typename Raster>
    bool diffuseRaster(const Raster& sourceIn, Raster& destination, float radius, int32_t seed, size_t pixelBytes)
    {
        if (!isUsableScatterSize(radius))
            return false;
        std::unique_ptr<Raster> copy;
        const Raster& source = scatterSourceOf(sourceIn, destination, copy);
        if (&source != &destination)
            destination.copyPixelsFrom(source);
        // An empty raster counts as done, and the shared generator is neither seeded nor drawn
        // from.
        if (!source.isValid() || !destination.isValid())
            return true;

        seedSharedRandom(seed);
        const float half = radius * 0.5f;
        for (int y = 0; y < source.height; ++y)
            for (int x = 0; x < source.width; ++x)
            {
                // Both draws come before the inside test, so a dropped pixel uses up as many
                // numbers as a written one and the rest of the pattern does not depend on the
                // destination's size.
                const float p = sharedRandomFloat();
                const float q = sharedRandomFloat();
                // With radius 10, x = 50 and p = 0.25 this is 2.5 + 50 - 5 = 47.5, written to
                // column 47.
                const float column = p * radius + (float) x - half;
                const float row = q * radius + (float) y - half;
                // The same test as on the truncated position, without overflowing an int.
                if (column <= -1.0f || row <= -1.0f || column >= (float) destination.width
                    || row >= (float) destination.height)
                    continue;
                std::memcpy(scatterPixel(destination, (int) column, (int) row), scatterPixel(source, x, y), pixelBytes);
            }
        return true;
    }
}

bool diffuse(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float radius, int32_t seed)
{
    return diffuseRaster(source, destination, radius, seed, 4);
}

bool diffuse(SxImageAlphaByte& destination, const SxImageAlphaByte& source, float radius, int32_t seed)
{
    return diffuseRaster(source, destination, radius, seed, 1);
}

bool displaceByTexture(SxImageRgbaBytes& destination, const SxImageRgbaBytes& sourceIn, const SxImageAlphaByte& texture,
                       float textureScale, float distance)
{
    if (!isUsableScatterSize(textureScale) || !isUsableScatterSize(distance) || !texture.isValid())
        return false;
    // The tile is sized from the source image, not from the texture: a 400 pixel wide source at
    // scale 2 gives a tile 800 wide. From scale 1 upwards the tile spans the image; below that it
    // repeats.
    const double scaledWidth = std::floor((double) sourceIn.width * textureScale);
    const double scaledHeight = std::floor((double) sourceIn.height * textureScale);
    // Checked while still double, which keeps the int conversions below in range and bounds each
    // side of the tile.
    if (scaledWidth > 1.0e6 || scaledHeight > 1.0e6)
        return false;
    // The resize works in place, so it runs on a copy and the caller's texture stays as it was.
    SxImageAlphaByte tile(texture);
    if (!tile.resize(std::max(1, (int) scaledWidth), std::max(1, (int) scaledHeight), SxMaskResample::box))
        return false;

    // Done after the refusals above, so that a false result leaves the destination untouched.
    std::unique_ptr<SxImageRgbaBytes> copy;
    const SxImageRgbaBytes& source = scatterSourceOf(sourceIn, destination, copy);
    if (&source != &destination)
        destination.copyPixelsFrom(source);
    if (!source.isValid() || !destination.isValid())
        return true;

    // Single precision, as the texture values are bytes: a full turn then
    // lands just past the column rather than just before it. The offset of
    // each of the 256 texel values is worked out once.
    constexpr float fullTurn = 6.2831855f;
    float offsetX[256], offsetY[256];
    // Direction and distance both grow with the texel. For value 128 and distance 10, t is about
    // 0.502 and the angle just over half a turn, so the pixel moves about 5 up; value 0 stays in
    // place.
    for (int value = 0; value < 256; ++value)
    {
        const float t = (float) value / 255.0f;
        const float angle = t * fullTurn;
        const float moved = t * distance;
        offsetX[value] = std::sin(angle) * moved;
        offsetY[value] = std::cos(angle) * moved;
    }
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x)
        {
            uint8_t texel = 0;
            // The remainder repeats the tile across the image, and texel then indexes the offset
            // tables directly.
            tile.sample(&texel, (float) (x % tile.width), (float) (y % tile.height), SxMaskSample::bilinear);
            const float column = offsetX[texel] + (float) x;
            const float row = offsetY[texel] + (float) y;
            if (column <= -1.0f || row <= -1.0f || column >= (float) destination.width
                || row >= (float) destination.height)
                continue;
            std::memcpy(scatterPixel(destination, (int) column, (int) row), scatterPixel(source, x, y), 4);
        }
    return true;
}

bool applyCanvasTexture(SxImageRgbaBytes& destination, const SxImageRgbaBytes& sourceIn, float strength)
{
    if (!isUsableScatterSize(strength))
        return false;
    std::unique_ptr<SxImageAlphaByte> canvas(loadResourceArchiveAlphaImage("Oil_Effect_General", "Canvas"));
    if (canvas == nullptr || !canvas->isValid())
    {
        if (&sourceIn != &destination)
            destination.copyPixelsFrom(sourceIn);
        return false;
    }
    // Strength 10 gives texture scale 3.5 and distance 7.5. A refusal here, such as a tile side
    // over the limit, ends the effect before the median.
    if (!displaceByTexture(destination, sourceIn, *canvas, strength * 0.15f + 2.0f, strength * 0.75f))
        return false;
    // The texture is no longer needed, so its memory goes before the full image copy below is
    // made.
    canvas.reset();

    // Limited while still a float, so that the conversion to int is defined.
    const float radius = std::min(strength * 0.5f + 1.0f, (float) medianLargestRadius);
    // The filter reads from this copy while it writes the destination. The radius is truncated:
    // strength 3 gives 2.5, used as 2.
    const SxImageRgbaBytes displaced(destination);
    medianFilterRgba(destination, displaced, (int) radius);
    return true;
}
