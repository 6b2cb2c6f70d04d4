/*
 * Shifts pixels along the image plane by an amount read from a height map. Both whole-image
 * functions refuse unusable input, take a private copy and refill the image by sampling that copy
 * at displaced positions; sampling the image itself would read pixels already overwritten.
 * perspectiveDisplace works around a given centre and splits the rows into bands, while
 * displaceImageByHeight works around the middle of the map in one plain loop.
 */
#include "SxHeightDisplacement.h"

#include "SxMaterial.h"
#include "imaging/raster/FloatPlane.h"
#include "imaging/raster/SxWorkerRowBands.h"
#include "imaging/relief/detail/HeightDisplaceThread.h"

#include "core/SxImageRgbaBytes.h"
#include "core/SxOperationError.h"
#include "core/SxResampling.h"
#include "core/SxUtilities.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Values from size - 1 up to just below size pass unchanged (with size 100, 99.5 stays and 100
    // becomes 99), so code that samples must still limit the upper end. Not-a-number passes too,
    // as both comparisons fail.
    float heightDisplacementClamp(float v, int size) noexcept
    {
        if (v < 0.0f)
            return 0.0f;
        return v >= (float) size ? (float) (size - 1) : v;
    }

    int heightDisplacementCell(float v, int size) noexcept
    {
        // The clamp comes before the cast because converting an out-of-range float to int is
        // undefined; callers must already have ruled out not-a-number.
        return (int) std::clamp(v, 0.0f, (float) (size - 1));
    }

    // The rect's truncated bounds held to the image; unlike clipRectToImage
    // a one-pixel rect at the origin stays one pixel.
    SxPixelSpan heightDisplacementSpan(const SxRect& rect, int width, int height) noexcept
    {
        if (! rect.isFinite())
            return {};
        // Holds a bound to at most one step past either edge, which keeps the cast in range while
        // a rect outside the image still ends up with its first index above its last: columns 150
        // to 200 of an image 100 wide become 100 to 99.
        const auto bound = [](float v, int last) { return (int) std::clamp(std::trunc(v), -1.0f, (float) last + 1.0f); };
        SxPixelSpan span;
        span.left = std::max(0, bound(rect.left, width - 1));
        span.top = std::max(0, bound(rect.top, height - 1));
        span.right = std::min(width - 1, bound(rect.right, width - 1));
        span.bottom = std::min(height - 1, bound(rect.bottom, height - 1));
        return span;
    }
}

void displacePointTowardCentre(float& x, float& y, const SxPoint& centre, const FloatPlane& heights, float amount) noexcept
{
    if (! heights.isValid() || ! std::isfinite(x) || ! std::isfinite(y))
        return;
    // The height is read at the position before the move; points outside the map use its border
    // cells.
    const float h = heights.data[(size_t) heightDisplacementCell(y, heights.height) * (size_t) heights.width
                                 + (size_t) heightDisplacementCell(x, heights.width)];
    // With a map 200 wide, centre 100, x 150, height 1 and amount 1, the shift is 50 / 100 x 2.75
    // = 1.375, giving 148.625.
    const float u = heightDisplacementClamp(x - ((x - centre.x) / ((float) heights.width * 0.5f)) * h * 2.75f * amount,
                                            heights.width);
    const float v = heightDisplacementClamp(y - ((y - centre.y) / ((float) heights.height * 0.5f)) * h * 2.75f * amount,
                                            heights.height);
    // Tested before either coordinate is written, so a point moves on both axes or not at all.
    if (std::isnan(u) || std::isnan(v))
        return;
    x = u;
    y = v;
}

void perspectiveDisplaceBand(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, const FloatPlane& heights,
                             const SxMaterial& material, const SxPoint& centre, const SxRect& rect)
{
    if (! heights.isValid() || ! source.isValid() || ! destination.isValid())
        return;
    const SxPixelSpan span = heightDisplacementSpan(rect, destination.width, destination.height);
    if (span.isEmpty())
        return;

    // Taken from the whole destination and not from the rect, so each band gets the same amount: a
    // larger side of 2048 with displacement 0.5 gives 1.
    const float amount = (float) std::max(destination.width, destination.height) / 1024.0f * material.textureDisplacement;
    const float lastColumn = (float) (source.width - 1), lastRow = (float) (source.height - 1);
    for (int y = span.top; y <= span.bottom; ++y)
    {
        uint8_t* row = destination.getRow(y);
        for (int x = span.left; x <= span.right; ++x)
        {
            float u = (float) x, v = (float) y;
            displacePointTowardCentre(u, v, centre, heights, amount);
            // Only the upper end is limited here: the starting position and the displaced one are
            // both at least 0, but they can lie past the source's last column or row.
            source.sample(row + (size_t) x * 4, std::min(u, lastColumn), std::min(v, lastRow), SxRgbaSample::bilinear);
        }
    }
}

namespace
{
    // The refusal both whole-image displacements share; true when they can go on.
    bool takesDisplacement(const SxImageRgbaBytes& image, const FloatPlane& heights)
    {
        if (! heights.isValid() || ! image.isValid())
            return sxRefuse("height displacement refused: the image or the height map has no values");
        return true;
    }

    bool refuseNoCopy(const SxImageRgbaBytes& image)
    {
        noteImageAllocationFailure(image.width, image.height);
        return false;
    }
}

bool perspectiveDisplace(SxImageRgbaBytes& image, const FloatPlane& heights, const SxMaterial& material,
                         const SxPoint& centre)
{
    if (! takesDisplacement(image, heights))
        return false;
    const SxImageRgbaBytes source(image);
    if (! source.isValid())
        return refuseNoCopy(image);

    const float right = (float) (image.width - 1);
    const auto bandRect = [right](const SxRowBand& rows) { return SxRect(0.0f, (float) rows.top, right, (float) rows.bottom); };
    runWorkerRowBands(
        workerRowBands(image.height, getCachedCpuCount()),
        [&](const SxRowBand& rows) -> std::unique_ptr<juce::Thread> {
            // The worker takes the source before the destination, the reverse of
            // perspectiveDisplaceBand.
            return std::make_unique<HeightDisplaceThread>(source, image, heights, material, centre, bandRect(rows));
        },
        [&](const SxRowBand& rows) { perspectiveDisplaceBand(image, source, heights, material, centre, bandRect(rows)); });
    return true;
}

bool displaceImageByHeight(SxImageRgbaBytes& image, const FloatPlane& heights, const SxMaterial& material)
{
    if (! takesDisplacement(image, heights))
        return false;
    const SxImageRgbaBytes source(image);
    if (! source.isValid())
        return refuseNoCopy(image);

    const float amount = material.scale * material.textureDisplacement;
    const float lastColumn = (float) (image.width - 1), lastRow = (float) (image.height - 1);
    for (int y = 0; y < image.height; ++y)
    {
        uint8_t* row = image.getRow(y);
        for (int x = 0; x < image.width; ++x)
        {
            float u = (float) x, v = (float) y;
            displacePointByHeight(u, v, heights, amount);
            // Limited at both ends to the image, since displacePointByHeight holds points only to
            // the height map, whose size is not compared with the image's here.
            source.sample(row + (size_t) x * 4, std::clamp(u, 0.0f, lastColumn), std::clamp(v, 0.0f, lastRow),
                          SxRgbaSample::bilinear);
        }
    }
    return true;
}
