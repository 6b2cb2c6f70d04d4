/*
 * Resamples an image on the GPU in tiles that fit the GL texture limit. A plan is worked out
 * first, one axis at a time, pairing source and destination tile sides through that axis's scale.
 * The tile loop then hands source pixels to one shared resize filter, draws a frame of the
 * destination tile's size and pastes the part inside the margins into a separate result. The image
 * takes over that result's buffer after the last tile has succeeded, so a failure on the way
 * leaves it untouched.
 */
#include "gpu/ops/ResizeOps.h"

#include "core/SxImageRgbaBytes.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/GPUImageRawDataInput.h"
#include "gpu/filters/GPUImageResize.h"
#include "gpu/ops/GpuOpScope.h"
#include "gpu/ops/TiledFilterChain.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
    using OwnedRaster = SxOwned<SxImageRgbaBytes>;

    // Source pixels read around a tile when enlarging, so that samples near the tile's edge still
    // find their neighbours.
    constexpr int sourceMarginWhenEnlarging = 20;

    // Summed in long long, since a side or margin near the int range would overflow and seem to
    // fit.
    bool fits(const SxResizeAxisPlan& p, int limit)
    {
        return (long long) p.sourceSide + 2LL * p.sourceMargin <= limit
               && (long long) p.destinationSide + 2LL * p.destinationMargin <= limit;
    }

    // Source and destination sides are a pair, so a step that changes one recomputes the other.
    // Enlarging 1000 to 2000 gives scale 2, margins 20 and 40, source side (2000 - 40) / 2 = 980,
    // destination side 1960 and two tiles. oldLength is a divisor and must be at least 1, which
    // planResize checks.
    bool planAxis(int oldLength, int newLength, int limit, SxResizeAxisPlan& p)
    {
        p = SxResizeAxisPlan();
        p.scale = (float) newLength / (float) oldLength;
        if (p.scale <= 1.0f)
        {
            // Shrinking 4000 to 1000 gives scale 0.25: 2000 source pixels become 500, hence two
            // tiles.
            p.sourceSide = (int) std::min(2000.0f, std::trunc(2000.0f / p.scale));
            p.destinationSide = (int) ((float) p.sourceSide * p.scale);
            if (p.destinationSide < 1)
            {
                // So strong a reduction that one output pixel covers more than a tile.
                p.destinationSide = 1;
                // For 10000 to 3 the side above was 2000 x 0.0003 = 0.6, cut to 0; now 3334 source
                // pixels make one output pixel, in three tiles.
                p.sourceSide = (int) std::ceil(1.0f / p.scale);
            }
        }
        else
        {
            const float margin = p.scale * (float) sourceMarginWhenEnlarging;
            p.sourceMargin = sourceMarginWhenEnlarging;
            p.destinationMargin = (int) margin;
            p.sourceSide = std::max(1, (int) ((2000.0f - margin) / p.scale));
            p.destinationSide = (int) ((float) p.sourceSide * p.scale);
            // Very large factors: fewer source pixels of margin still cover the sampling.
            while (! fits(p, limit) && p.sourceMargin > 1 && p.sourceSide == 1)
            {
                // At scale 100 the tile is one source pixel and needs 100 + 2 x 2000 = 4100
                // pixels; under a limit of 4096, halving the margin to 10 brings that to 2100.
                p.sourceMargin /= 2;
                p.destinationMargin = (int) (p.scale * (float) p.sourceMargin);
            }
        }
        // For a smaller GL limit the tile gives up source pixels one by one while the margins stay
        // as they are.
        while (! fits(p, limit) && p.sourceSide > 1)
        {
            --p.sourceSide;
            p.destinationSide = std::max(1, (int) ((float) p.sourceSide * p.scale));
        }
        if (! fits(p, limit) || p.destinationSide < 1)
            return false;
        // Rounded up, so the last tile may be narrower; the sum can pass the int range before the
        // division.
        p.tiles = (int) (((long long) newLength + p.destinationSide - 1) / p.destinationSide);
        return true;
    }

    // The tile grown by the margin and clamped to the length, as [first, last].
    void axisReadRange(int length, int side, int index, int margin, int& first, int& last)
    {
        first = (int) std::max(0LL, (long long) index * side - margin);
        last = (int) std::min((long long) length - 1, (long long) (index + 1) * side + margin - 1);
        // The destination side is truncated, so a tile can start past the source's end. For 6000
        // to 1999 the sides are 2000 and 666, giving four tiles; the fourth would start at 6000
        // and reads pixel 5999 instead of an empty range.
        first = std::min(first, length - 1);
    }

    // The same tile without its margin; its distance from the read range gives the insets.
    void axisTileRange(int length, int side, int index, int& first, int& last)
    {
        first = (int) std::min((long long) index * side, (long long) length - 1);
        last = (int) std::min((long long) length - 1, (long long) (index + 1) * side - 1);
    }

    bool readBackTile(GPUImageResize& resize, SxImageRgbaBytes& result, const SxRect& readRect, const SxRect& insets,
                      int width, int height)
    {
        int rowStride = 0;
        const uint8_t* bytes = resize.readPixels(rowStride);
        const SxPoint frame = resize.outputSize();
        bool ok = bytes != nullptr && rowStride == width * 4 && (int) frame.x == width && (int) frame.y == height;
        if (ok)
            pasteTileInnerPart(result, bytes, rowStride, readRect, insets);
        else if (bytes != nullptr)
            logGpuFailure("resize read-back does not match its tile");
        // Also reached after a mismatch, so the filter has its pixels back before it draws another
        // tile.
        resize.freeReadPixels();
        return ok;
    }

    // On false the result may hold some tiles already, so the caller must discard it.
    bool runResizeTiles(const SxImageRgbaBytes& image, SxImageRgbaBytes& result, const SxResizePlan& plan,
                        GpuResizeType resizeType)
    {
        OwnedGpuNode<GPUImageResize> resize(new GPUImageResize());
        resize->useProgramCache = true;
        if (! resize->initialize())
            return false;

        const bool oneTile = plan.x.tiles == 1 && plan.y.tiles == 1;
        juce::HeapBlock<uint8_t> blank, sourceTile;
        size_t blankSize = 0, sourceTileSize = 0;

        for (int column = 0; column < plan.x.tiles; ++column)
        {
            for (int row = 0; row < plan.y.tiles; ++row)
            {
                // d is the drawn range with margin, t the part that is kept, s the source range.
                // For 1000 to 2000, column 1 draws 1920 to 1999 from source 960 to 999 and keeps
                // 1960 to 1999, so its left inset is 40.
                int dx0, dx1, dy0, dy1, tx0, tx1, ty0, ty1, sx0, sx1, sy0, sy1;
                axisReadRange(plan.width, plan.x.destinationSide, column, plan.x.destinationMargin, dx0, dx1);
                axisReadRange(plan.height, plan.y.destinationSide, row, plan.y.destinationMargin, dy0, dy1);
                axisTileRange(plan.width, plan.x.destinationSide, column, tx0, tx1);
                axisTileRange(plan.height, plan.y.destinationSide, row, ty0, ty1);
                axisReadRange(image.width, plan.x.sourceSide, column, plan.x.sourceMargin, sx0, sx1);
                axisReadRange(image.height, plan.y.sourceSide, row, plan.y.sourceMargin, sy0, sy1);

                const int dw = dx1 - dx0 + 1, dh = dy1 - dy0 + 1, sw = sx1 - sx0 + 1, sh = sy1 - sy0 + 1;
                const size_t blankBytes = (size_t) dw * (size_t) dh * 4;
                // The buffer grows when a tile needs more and is otherwise reused; a failed
                // allocation shows as null below.
                if (blankBytes > blankSize)
                {
                    blank.free();
                    blank.calloc(blankBytes);
                    blankSize = blank != nullptr ? blankBytes : 0;
                }

                // A single tile that covers the whole image is read in place, without a copy.
                const uint8_t* sourceBytes = image.getPixels();
                if (! oneTile || sw != image.width || sh != image.height)
                {
                    const size_t needed = (size_t) sw * (size_t) sh * 4;
                    if (needed > sourceTileSize)
                    {
                        sourceTile.free();
                        sourceTile.allocate(needed, false);
                        sourceTileSize = sourceTile != nullptr ? needed : 0;
                    }
                    if (sourceTile != nullptr)
                        for (int y = 0; y < sh; ++y)
                            std::memcpy(sourceTile.get() + (size_t) y * sw * 4, image.getRow(sy0 + y) + (size_t) sx0 * 4,
                                        (size_t) sw * 4);
                    sourceBytes = sourceTile.get();
                }
                if (blank == nullptr || sourceBytes == nullptr)
                {
                    logGpuFailure("resize: no memory for a tile");
                    return false;
                }

                // The pixels to resample go straight to the filter. The blank input sets the
                // output size and its push starts the drawing, so the source must be in place
                // first.
                resize->setSourceImage(sourceBytes, sw, sh, resizeType);
                GPUImageRawDataInput input;
                bool ok = input.replaceData(blank.get(), SxPoint((float) dw, (float) dh));
                if (ok)
                {
                    input.addTarget(resize.get());
                    ok = input.pushFrame();
                }
                const SxRect readRect((float) dx0, (float) dy0, (float) dx1, (float) dy1);
                const SxRect insets((float) (tx0 - dx0), (float) (ty0 - dy0), (float) (dx1 - tx1), (float) (dy1 - ty1));
                ok = ok && readBackTile(*resize, result, readRect, insets, dw, dh);
                input.cleanup();
                // The next tile may overwrite or free the source buffer, so the filter must not
                // keep the pointer, even after a failure.
                resize->setSourceImage(nullptr, 0, 0, resizeType);
                if (! ok)
                {
                    logGpuFailure("resize failed at tile (" + juce::String(column) + ", " + juce::String(row) + ")");
                    return false;
                }
            }
        }
        return true;
    }
}

bool planResize(int oldWidth, int oldHeight, const SxPoint& newSize, int glTextureLimit, SxResizePlan& plan)
{
    plan = SxResizePlan();
    // The upper bound keeps the casts below inside the int range; 100.9 becomes 100.
    if (oldWidth < 1 || oldHeight < 1 || ! std::isfinite(newSize.x) || ! std::isfinite(newSize.y)
        || newSize.x < 1.0f || newSize.y < 1.0f || newSize.x > 2.0e9f || newSize.y > 2.0e9f)
        return false;
    plan.width = (int) newSize.x;
    plan.height = (int) newSize.y;
    return planAxis(oldWidth, plan.width, glTextureLimit, plan.x) && planAxis(oldHeight, plan.height, glTextureLimit, plan.y);
}

// Plans against a fixed limit instead of asking GL, so a smaller real limit can still fail later
// in resizeImageGpu. An empty image counts as 1 pixel here, so that its own size is no ground for
// refusal.
juce::String resizeRefusal(const SxImageRgbaBytes& image, const SxPoint& newSize)
{
    SxResizePlan plan;
    if (planResize(std::max(image.width, 1), std::max(image.height, 1), newSize, 16384, plan))
        return {};
    return "resize refused: new size " + juce::String(newSize.x) + " x " + juce::String(newSize.y);
}

bool resizeImageGpu(SxImageRgbaBytes& image, const SxPoint& newSize, GpuResizeType resizeType)
{
    return runGpuImageOperation(
        image, resizeRefusal(image, newSize),
        [&]
        {
            SxResizePlan plan;
            bool ok = planResize(image.width, image.height, newSize, queryMaxTextureSize(), plan);
            if (! ok)
                logGpuFailure("resize: no tile fits the GL texture limit");

            OwnedRaster result;
            if (ok)
            {
                result.reset(new SxImageRgbaBytes(plan.width, plan.height));
                ok = result->isValid();
                if (! ok)
                    logGpuFailure("resize: no memory for " + juce::String(plan.width) + " x "
                                  + juce::String(plan.height));
            }
            ok = ok && runResizeTiles(image, *result, plan, resizeType);

            if (ok)
            {
                // The image takes over the result's buffer; its identifier stays.
                if (image.ownsPixels)
                    std::free(image.pixels);
                image.pixels = result->pixels;
                image.width = result->width;
                image.height = result->height;
                image.ownsPixels = true;
                // Detached so that the result's destruction cannot free the pixels the image now
                // owns.
                result->pixels = nullptr;
                result->ownsPixels = false;
                result->width = result->height = 0;
            }
            return ok;
        },
        GpuImageNeeds::pixels);
}
