/*
 * Sends an image tile by tile through a filter chain supplied by the caller and assembles the
 * inner parts in a destination raster. runTiledChain works out each tile's rectangles, lets the
 * optional SxTileInputs widen the read area, cuts the tile, then prepares, draws and finishes it.
 * A single full-size copy serves either as the unchanged source of an in-place run or as the
 * scratch raster of a run into another image. The texture limit is not checked in the run, so
 * callers choose a fitting side beforehand, for which fitTileSideToLimit is meant.
 */
#include "gpu/ops/TileRunner.h"

#include "core/SxImageRgbaBytes.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/GPUImageOutput.h"
#include "gpu/GPUImageRawDataInput.h"
#include "gpu/ops/GpuOpScope.h"
#include "gpu/ops/TiledFilterChain.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
    // Lets the inputs grow the read rectangle, then keeps it inside the image
    // and around its first extent, and works out the insets again.
    void adjustReadRect(SxTileInputs& inputs, SxTileStep& step, int width, int height)
    {
        const SxRect original = step.readRect;
        inputs.adjustReadRect(step);
        SxRect& r = step.readRect;
        // With an original left edge of 100, a requested 90.7 becomes 90, 120 stays 100 and -5
        // becomes 0. The insets must follow, since they locate the tile inside the area that is
        // read.
        r.left = std::max(0.0f, std::min(std::trunc(r.left), original.left));
        r.top = std::max(0.0f, std::min(std::trunc(r.top), original.top));
        r.right = std::min((float) (width - 1), std::max(std::trunc(r.right), original.right));
        r.bottom = std::min((float) (height - 1), std::max(std::trunc(r.bottom), original.bottom));
        step.insets = SxRect(step.tileRect.left - r.left, step.tileRect.top - r.top, r.right - step.tileRect.right,
                             r.bottom - step.tileRect.bottom);
    }
}

bool SxTileInputs::drawTile(const SxPackedTile& tile, GPUImageInput* first, GPUImageOutput* last,
                            SxImageRgbaBytes& target, const SxTileStep& step)
{
    return drawTileThroughChain(tile, first, last, target, step.readRect, step.insets);
}

int fitTileSideToLimit(int wantedSide, int glTextureLimit, int margin)
{
    // Computed in 64 bits so that doubling a large margin cannot overflow. A side of 2000 with
    // limit 2048 and margin 100 gives 1848; with margin 1100 nothing is left and the result is 0.
    const long long room = (long long) glTextureLimit - 2LL * std::max(margin, 0);
    return (int) std::max(0LL, std::min((long long) wantedSide, room));
}

bool runTiledChain(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, GPUImageInput* first,
                   GPUImageOutput* last, int side, int margin, SxTileInputs* inputs, SxTiledDestination writeRule)
{
    if (first == nullptr || last == nullptr)
    {
        logGpuFailure("tiled run refused: no filter chain");
        return false;
    }
    if (destination.width != source.width || destination.height != source.height)
    {
        logGpuFailure("tiled run refused: source and destination sizes differ");
        return false;
    }
    if (side < 1)
    {
        logGpuFailure("tiled run refused: tile side " + juce::String(side));
        return false;
    }
    if (source.width <= 0 || source.height <= 0)
        return true;
    if (! source.isValid() || ! destination.isValid())
    {
        logGpuFailure("tiled run refused: an image has no pixels");
        return false;
    }

    SharedContextHold context;
    if (! context.acquired)
        return false;

    const SxPoint size((float) source.width, (float) source.height);
    const SxTileCounts counts = computeTileCounts(size, side);
    const bool severalTiles = counts.columns > 1 || counts.rows > 1;
    const bool inPlace = &destination == &source;
    const bool collectFirst = ! inPlace && writeRule == SxTiledDestination::keptOnFailure;
    // A margin beyond the longer image side would reach no further pixels, so 5000 on an 800 x 600
    // image is cut to 800.
    const int usedMargin = std::min(std::max(margin, 0), std::max(source.width, source.height));

    // With several tiles, later tiles must not read pasted results, and a
    // failure must not leave half a result behind unless the caller drops it.
    SxOwned<SxImageRgbaBytes> copy;
    if (severalTiles && (inPlace || collectFirst))
    {
        // The scratch raster does not start with the destination's pixels. A drawTile override
        // that leaves bytes unwritten therefore does not keep the destination's values there.
        copy.reset(inPlace ? source.clone() : new SxImageRgbaBytes(source.width, source.height));
        if (copy == nullptr || ! copy->isValid())
        {
            logGpuFailure("tiled run: no memory for a copy of " + juce::String(source.width) + " x "
                          + juce::String(source.height));
            return false;
        }
    }
    const SxImageRgbaBytes& tileSource = severalTiles && inPlace ? *copy : source;
    SxImageRgbaBytes& target = severalTiles && collectFirst ? *copy : destination;

    SxTileCutter cutter;
    bool pastedAny = false;
    for (int column = 0; column < counts.columns; ++column)
    {
        for (int row = 0; row < counts.rows; ++row)
        {
            SxTileStep step;
            step.column = column;
            step.row = row;
            step.severalTiles = severalTiles;
            step.tileRect = computeTileRect(size, side, column, row);
            step.readRect = computeReadRect(size, side, column, row, usedMargin, step.insets);
            if (inputs != nullptr)
                adjustReadRect(*inputs, step, source.width, source.height);

            SxPackedTile tile { tileSource.getPixels(), source.width, source.height };
            // A single tile skips the cut and uses the source pixels directly.
            bool ok = ! severalTiles || cutter.cut(tileSource, step.readRect, tile);
            if (ok && inputs != nullptr)
            {
                // finishTile also runs after prepareTile has returned false, so it must cope with
                // a half-prepared tile. After a failed cut neither is called.
                ok = inputs->prepareTile(step);
                ok = ok && inputs->drawTile(tile, first, last, target, step);
                inputs->finishTile();
            }
            else if (ok)
                ok = drawTileThroughChain(tile, first, last, target, step.readRect, step.insets);

            if (! ok)
            {
                logGpuFailure("tiled run failed at tile (" + juce::String(column) + ", " + juce::String(row) + ")");
                // If the first tile fails nothing is restored, so a drawTile override must not
                // write to target before it is sure to succeed. pastedAny also implies that copy
                // exists, since a one-tile run cannot fail after a paste.
                if (inPlace && pastedAny)
                    destination.copyPixelsFrom(*copy);
                return false;
            }
            pastedAny = true;
        }
    }

    // Reached once all tiles have succeeded, so the destination changes in one step at the end.
    if (severalTiles && collectFirst)
        destination.copyPixelsFrom(*copy);
    return true;
}
