/*
 * Blends a second image, the top, into a base raster in place, tile by tile on the GPU. The public
 * functions go through runBlend, which checks the arguments, opens the GPU scope, picks a tile
 * side and, for some blends, resamples the top to the base's size. TopTiles then gives the filter
 * the matching part of the top and mask before a tile is drawn and takes it back afterwards. The
 * Blend value selects the filter, the tile side and the way the top is fitted, so a new blend
 * needs a case in each of those switches and in nameOf.
 */
#include "gpu/ops/BlendOps.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxUtilities.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/filters/GPUImageComposite.h"
#include "gpu/ops/GpuOpScope.h"
#include "gpu/ops/TileRunner.h"
#include "gpu/ops/TiledFilterChain.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
    using OwnedRaster = SxOwned<SxImageRgbaBytes>;

    using OwnedMask = SxOwned<SxImageAlphaByte>;

    enum class Blend { lighten, mask, overlay, overlayMultiply, vividLightColorBurn };

    // How the top is matched to each base tile.
    enum class TopFit
    {
        resampledWhenTiled,   // resampled to the base's size when tiled; tile read at its position
        proportional,         // the proportional part of the top, stretched by the GPU
        atTilePosition        // the tile's own rectangle, clamped to the top
    };

    TopFit fitFor(Blend blend)
    {
        switch (blend)
        {
            case Blend::lighten:
            case Blend::overlayMultiply: return TopFit::resampledWhenTiled;
            case Blend::mask:
            case Blend::overlay: return TopFit::proportional;
            case Blend::vividLightColorBurn: break;
        }
        return TopFit::atTilePosition;
    }

    // Overlay multiply takes the full GL limit, so it is tiled only when the base exceeds that.
    // Vivid light colour burn uses 4000, or 2000 below 2 CPUs, cut to the limit: a limit of 2048
    // with 4 CPUs gives 2048.
    int tileSideFor(Blend blend, int glLimit)
    {
        switch (blend)
        {
            case Blend::lighten: return computeTileSide(glLimit, maxTileSide, 0);
            case Blend::mask:
            case Blend::overlay: return std::min(maxTileSide, glLimit);
            case Blend::overlayMultiply: return glLimit;
            case Blend::vividLightColorBurn: break;
        }
        return std::min(getCachedCpuCount() < 2 ? 2000 : 4000, glLimit);
    }

    // The caller owns the returned filter; runBlend puts it straight into an OwnedGpuNode.
    GPUImageComposite* makeFilter(Blend blend)
    {
        switch (blend)
        {
            case Blend::lighten: return new GPUImageLightenMode();
            case Blend::mask: return new GPUImageMaskBlend();
            case Blend::overlay: return new GPUImageOverlay();
            case Blend::overlayMultiply: return new GPUImageOverlayMultiply();
            case Blend::vividLightColorBurn: break;
        }
        return new GPUImageVividLightColorBurn();
    }

    const char* nameOf(Blend blend)
    {
        switch (blend)
        {
            case Blend::lighten: return "lighten";
            case Blend::mask: return "mask blend";
            case Blend::overlay: return "overlay";
            case Blend::overlayMultiply: return "overlay multiply";
            case Blend::vividLightColorBurn: break;
        }
        return "vivid light colour burn";
    }

    bool sameSize(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b) { return a.width == b.width && a.height == b.height; }

    // The part of the top that a base tile reads, proportionally.
    SxRect proportionalRect(const SxRect& tile, const SxImageRgbaBytes& base, const SxImageRgbaBytes& top)
    {
        // The divisions rely on a base that is not empty, which runBlend ensures by returning
        // early.
        const double sx = (double) top.width / base.width, sy = (double) top.height / base.height;
        // Edges are inclusive, so the right edge is scaled as an exclusive one and then stepped
        // back by 1. With a base 1000 wide and a top 500 wide, tile columns 200 to 399 read 100 to
        // 199, and the next tile starts at 200, without gap or overlap.
        SxRect rect((float) std::trunc(tile.left * sx), (float) std::trunc(tile.top * sy),
                    (float) std::trunc((tile.right + 1.0) * sx - 1.0), (float) std::trunc((tile.bottom + 1.0) * sy - 1.0));
        // A very small top can put the right edge before the left: a top 2 wide under a base of
        // 1000 gives tile 600 to 699 left 1 and right 0. Raising right to 1 keeps one column to
        // read.
        rect.right = std::max(rect.right, rect.left);
        rect.bottom = std::max(rect.bottom, rect.top);
        rect.intersect(SxRect::forImage(top.width, top.height));
        return rect;
    }

    SxRect clampedTileRect(const SxRect& tile, const SxImageRgbaBytes& top)
    {
        SxRect rect = tile;
        rect.intersect(SxRect::forImage(top.width, top.height));
        return rect;
    }

    // The right and bottom edges are inclusive, hence the comparison with size minus 1.
    bool isWhole(const SxRect& rect, const SxImageRgbaBytes& image)
    {
        return (int) rect.left == 0 && (int) rect.top == 0 && (int) rect.right == image.width - 1
               && (int) rect.bottom == image.height - 1;
    }

    // A zero-filled mask of the rectangle's size holding the mask's pixels
    // at the rectangle's position, where the mask reaches.
    OwnedMask paddedMask(const SxImageAlphaByte& mask, const SxRect& rect)
    {
        const int left = (int) rect.left, top = (int) rect.top;
        const int w = (int) rect.right - left + 1, h = (int) rect.bottom - top + 1;
        OwnedMask tile(new SxImageAlphaByte(w, h));
        if (! tile->isValid())
            return nullptr;
        // A mask 300 wide under tile columns 200 to 399 gives 100 columns to copy; the other 100
        // stay zero. A tile starting beyond the mask gives zero or less, and the loop condition
        // then stops the copy before the cast to size_t could turn a negative count into a huge
        // one.
        const int columns = std::min(w, mask.width - left);
        for (int y = 0; y < h && top + y < mask.height && columns > 0; ++y)
            std::memcpy(tile->getRowPointer(y), mask.getRowPointer(top + y) + left, (size_t) columns);
        return tile;
    }

    // Owns the cut-out top and mask while the filter holds plain pointers to them. The images and
    // the filter are held by reference, so they must outlive this object; runBlend keeps it within
    // the filter's own block.
    class TopTiles : public SxTileInputs
    {
    public:
        TopTiles(Blend b, const SxImageRgbaBytes& baseImage, const SxImageRgbaBytes& topImage,
                 const SxImageAlphaByte* maskImage, GPUImageComposite& f)
            : blend(b), base(baseImage), top(topImage), mask(maskImage), filter(f)
        {
        }

        bool prepareTile(const SxTileStep& step) override
        {
            const SxRect rect = topRectFor(step);
            // A top that is needed whole is handed over without a copy. The cast is there because
            // setSecondImage takes a non-const pointer.
            if (isWhole(rect, top))
                filter.setSecondImage(const_cast<SxImageRgbaBytes*>(&top));
            else
            {
                const int w = (int) rect.right - (int) rect.left + 1, h = (int) rect.bottom - (int) rect.top + 1;
                topTile.reset(new SxImageRgbaBytes(w, h));
                if (! topTile->isValid())
                    return fail("no memory for a top tile");
                // The part moves to the origin of its own raster, so the filter sees it as a
                // complete image.
                topTile->blitRect(top, rect, SxPoint(0.0f, 0.0f));
                filter.setSecondImage(topTile.get());
            }

            if (mask != nullptr)
            {
                // The cast holds because a mask arrives only through blendWithMaskGpu, whose blend
                // makes a GPUImageMaskBlend.
                auto& maskFilter = static_cast<GPUImageMaskBlend&>(filter);
                const bool coversTile = mask->width == base.width && mask->height == base.height;
                // The caller's mask is used directly just when one tile covers the base and the
                // sizes agree. A single tile with a mask of another size still goes through
                // paddedMask, which places it at the top left without scaling.
                if (! step.severalTiles && coversTile)
                    maskFilter.setMask(mask);
                else
                {
                    maskTile = paddedMask(*mask, step.tileRect);
                    if (maskTile == nullptr)
                        return fail("no memory for a mask tile");
                    maskFilter.setMask(maskTile.get());
                }
            }
            return true;
        }

        // The filter's pointers are cleared before the rasters are freed, so it is never left
        // pointing at released memory.
        void finishTile() override
        {
            filter.setSecondImage(nullptr);
            if (mask != nullptr)
                static_cast<GPUImageMaskBlend&>(filter).setMask(nullptr);
            topTile.reset();
            maskTile.reset();
        }

    private:
        SxRect topRectFor(const SxTileStep& step) const
        {
            // With a single tile the whole top is used, whatever its size, except for vivid light
            // colour burn, which keeps to the tile's position: a base 800 wide reads columns 0 to
            // 799 of a top 1200 wide.
            if (! step.severalTiles && fitFor(blend) != TopFit::atTilePosition)
                return SxRect::forImage(top.width, top.height);
            if (fitFor(blend) == TopFit::proportional)
                return proportionalRect(step.tileRect, base, top);
            // For the resampled blends the top has the base's size by now, so the tile's rectangle
            // fits it unchanged.
            return clampedTileRect(step.tileRect, top);
        }

        bool fail(const char* what)
        {
            logGpuFailure(juce::String(nameOf(blend)) + ": " + what);
            return false;
        }

        Blend blend;
        const SxImageRgbaBytes& base;
        const SxImageRgbaBytes& top;
        // Null for the blends without a mask; prepareTile and finishTile test it before touching
        // the mask filter.
        const SxImageAlphaByte* mask;
        GPUImageComposite& filter;
        OwnedRaster topTile;
        OwnedMask maskTile;
    };

    // Checks come before any GPU work, and the refusal before the empty-base test, so refused
    // arguments fail even when the base has no pixels.
    bool runBlend(Blend blend, SxImageRgbaBytes& base, const SxImageRgbaBytes& top, const SxImageAlphaByte* mask,
                  float strength)
    {
        const juce::String refusal = namedBlendRefusal(nameOf(blend), base, top, mask, blend == Blend::mask, strength);
        if (refusal.isNotEmpty())
        {
            logGpuFailure(refusal);
            return false;
        }
        if (base.width <= 0 || base.height <= 0)
            return true;

        // Declared ahead of the filter, so the scope is still open when the filter is destroyed.
        const GpuRenderScope gpu;
        if (! gpu.isActive())
            return false;

        const int side = tileSideFor(blend, queryMaxTextureSize());
        const SxTileCounts counts = computeTileCounts(SxPoint((float) base.width, (float) base.height), side);
        const bool tiled = counts.columns > 1 || counts.rows > 1;

        bool ok = side >= 1;
        OwnedRaster fitted;
        // Resampling the whole top once lets tiles read it at their own position. One tile needs
        // none of this, as the filter then gets the whole top.
        if (ok && tiled && fitFor(blend) == TopFit::resampledWhenTiled && ! sameSize(base, top))
        {
            fitted.reset(new SxImageRgbaBytes(base.width, base.height));
            ok = fitted->isValid();
            if (ok)
                fitted->drawScaled(top, SxRect::forImage(top.width, top.height),
                                   SxRect::forImage(base.width, base.height), SxRgbaResample::bilinear);
            else
                logGpuFailure(juce::String(nameOf(blend)) + ": no memory for the resampled top");
        }

        if (ok)
        {
            OwnedGpuNode<GPUImageComposite> filter(makeFilter(blend));
            // Set before initialize, so that the setting is in place when the filter is set up.
            filter->useProgramCache = true;
            ok = filter->initialize();
            if (ok)
            {
                filter->setStrength(strength);
                // The top given here is the resampled copy if one was made; fitted lives until the
                // function returns and so outlasts the tiles.
                TopTiles tops(blend, base, fitted != nullptr ? *fitted : top, mask, *filter);
                // The base is read and written in place, with a margin of 0, so tiles do not
                // overlap.
                ok = runTiledChain(base, base, filter.get(), filter.get(), side, 0, &tops);
            }
        }
        return ok;
    }
}

bool blendLightenGpu(SxImageRgbaBytes& base, const SxImageRgbaBytes& top, float strength)
{
    return runBlend(Blend::lighten, base, top, nullptr, strength);
}

// The mask comes by reference, so this blend always passes runBlend a non-null mask; the other
// four pass null.
bool blendWithMaskGpu(SxImageRgbaBytes& base, const SxImageRgbaBytes& top, const SxImageAlphaByte& mask,
                      float strength)
{
    return runBlend(Blend::mask, base, top, &mask, strength);
}

bool blendOverlayGpu(SxImageRgbaBytes& base, const SxImageRgbaBytes& top, float strength)
{
    return runBlend(Blend::overlay, base, top, nullptr, strength);
}

bool blendOverlayMultiplyGpu(SxImageRgbaBytes& base, const SxImageRgbaBytes& top, float strength)
{
    return runBlend(Blend::overlayMultiply, base, top, nullptr, strength);
}

bool blendVividLightColorBurnGpu(SxImageRgbaBytes& base, const SxImageRgbaBytes& top, float strength)
{
    return runBlend(Blend::vividLightColorBurn, base, top, nullptr, strength);
}
