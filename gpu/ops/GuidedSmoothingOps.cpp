/*
 * Smooths an image in place along an orientation field, cutting image and field into matching tile
 * grids so that each piece fits in a GL texture. Each operation passes its refusal text and two
 * callbacks to runGuided: one sets the filter up once, the other gives it the inputs of each tile.
 * There planGuidedSmoothing derives sides and margins from the texture limit, and GuidedTiles
 * supplies the field part for every step of the tile runner. The filter is handed plain pointers
 * to field and mask tiles that are owned here, so those tiles have to stay alive until their draw
 * is done.
 */
#include "gpu/ops/GuidedSmoothingOps.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/filters/GPUImageAnisotropicSmooth.h"
#include "gpu/filters/GPUImageEdgeFlow.h"
#include "gpu/ops/GpuOpScope.h"
#include "gpu/ops/TileRunner.h"
#include "gpu/ops/TiledFilterChain.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
    // Beyond this a length reads nothing more than any image holds.
    constexpr double largestSmoothReach = 100000.0;

    // One axis of a field tile: the image tile grid scaled by the axis' ratio.
    void fieldAxis(int fieldLength, int fieldSide, int index, int margin, float& first, float& last)
    {
        // Only the left and right edges of the result are used, so either axis can be posed as a
        // column in row 0 of a square raster. Both edges are inclusive pixel indices.
        SxRect insets;
        const SxPoint size((float) fieldLength, (float) fieldLength);
        const SxRect read = computeReadRect(size, std::max(fieldSide, 1), index, 0, margin, insets);
        // A truncated side can put a tile's start past the field's end. A field 3 pixels wide
        // under four image columns has side 0, counted as 1, so with no margin column 3 would
        // start at pixel 3; it gets pixel 2 instead. Keeping last at or above first leaves at
        // least one pixel to read.
        first = std::min(read.left, (float) (fieldLength - 1));
        last = std::max(first, read.right);
    }

    // What a guided filter needs per tile besides the tile: the field's part
    // under it (and, for the edge-aware filter, the edge mask's).
    class GuidedTiles : public SxTileInputs
    {
    public:
        using Setup = std::function<bool(SxImageRgbaBytes& field, const SxTileStep& step)>;

        // Field and plan are kept by reference and must outlive this object; runGuided holds both
        // until the tile run has returned.
        GuidedTiles(const SxImageRgbaBytes& f, const SxGuidedSmoothingPlan& p, Setup s)
            : field(f), plan(p), setup(std::move(s))
        {
        }

        // Runs the setup callback for the step, with either the whole field or a freshly cut part
        // of it. The cut part stays in `tile` after the return because the callback leaves its
        // address in the filter; finishTile frees it.
        bool prepareTile(const SxTileStep& step) override
        {
            // A single image tile covers the whole image, so the field is passed uncut and
            // uncopied. The cast only fits the callback's signature, which also serves the cut
            // tiles.
            if (! step.severalTiles)
                return setup(const_cast<SxImageRgbaBytes&>(field), step);

            SxRect rect;
            fieldAxis(field.width, plan.fieldSideX, step.column, plan.fieldMarginX, rect.left, rect.right);
            fieldAxis(field.height, plan.fieldSideY, step.row, plan.fieldMarginY, rect.top, rect.bottom);
            // The edges are inclusive, hence the + 1: left 10 and right 19 make a tile 10 pixels
            // wide.
            const int w = (int) rect.right - (int) rect.left + 1, h = (int) rect.bottom - (int) rect.top + 1;
            tile.reset(new SxImageRgbaBytes(w, h));
            if (! tile->isValid())
            {
                logGpuFailure("guided smoothing: no memory for a field tile of " + juce::String(w) + " x "
                              + juce::String(h));
                return false;
            }
            tile->blitRect(field, rect, SxPoint(0.0f, 0.0f));
            return setup(*tile, step);
        }

        void finishTile() override { tile.reset(); }

    private:
        const SxImageRgbaBytes& field;
        const SxGuidedSmoothingPlan& plan;
        Setup setup;
        SxOwned<SxImageRgbaBytes> tile;
    };

    // The reach is tested on absolute values, so negative lengths and scales pass here;
    // planGuidedSmoothing then counts a length below 1 as 1 and uses the scale's magnitude for the
    // reach.
    bool acceptsSettings(const SxImageRgbaBytes& field, float smoothLength, float docScale)
    {
        return field.isValid() && std::isfinite(smoothLength) && std::isfinite(docScale)
               && std::abs((double) smoothLength) <= largestSmoothReach && std::abs((double) docScale) <= largestSmoothReach;
    }

    // Serves both the refusal before any GPU work and the log line when no tile fits, so both show
    // the same values.
    juce::String describeGuidedSmoothing(const char* what, const SxImageRgbaBytes& field, float smoothLength,
                                         float docScale, int passes)
    {
        return juce::String(what) + " refused: field " + juce::String(field.width) + " x " + juce::String(field.height)
               + ", length " + juce::String(smoothLength) + ", scale " + juce::String(docScale) + ", passes "
               + juce::String(passes);
    }

    // What every guided smoothing refuses, with the operation's name.
    juce::String guidedSmoothingRefusal(const char* what, const SxImageRgbaBytes& field, float smoothLength,
                                        float docScale, int passes)
    {
        if (acceptsSettings(field, smoothLength, docScale))
            return {};
        return describeGuidedSmoothing(what, field, smoothLength, docScale, passes);
    }

    constexpr const char* anisotropicName = "anisotropic smoothing";
    constexpr const char* edgeFlowName = "edge flow";
    constexpr const char* edgeAwareName = "edge-aware edge flow";

    // The shared run: plan, filter set-up by the caller, tiles through the runner.
    template <typename Filter>
    bool runGuided(SxImageRgbaBytes& image, const SxImageRgbaBytes& field, float smoothLength, float docScale,
                   int passes, float stepScale, const char* what, const juce::String& refusal,
                   const std::function<bool(Filter&)>& initialise,
                   const std::function<bool(Filter&, SxImageRgbaBytes&, const SxTileStep&)>& perTile)
    {
        // The refusal text arrives ready made. Planning waits until inside the callback because it
        // needs the texture limit, and every object the tiles refer to is a local that lives until
        // runTiledChain returns.
        return runGpuImageOperation(
            image, refusal,
            [&]
            {
                SxGuidedSmoothingPlan plan;
                if (! planGuidedSmoothing(image.width, image.height, field.width, field.height, smoothLength, docScale,
                                          passes, stepScale, queryMaxTextureSize(), plan))
                {
                    logGpuFailure(describeGuidedSmoothing(what, field, smoothLength, docScale, passes)
                                  + ": no tile fits the limit");
                    return false;
                }
                OwnedGpuNode<Filter> filter(new Filter());
                filter->useProgramCache = true;
                filter->checkCachedSource = true;
                if (! initialise(*filter))
                    return false;
                // The filter exists before this object and is captured by reference, so each field
                // tile is handed to the same filter instance that then draws.
                GuidedTiles tiles(field, plan,
                                  [&](SxImageRgbaBytes& fieldTile, const SxTileStep& step)
                                  { return perTile(*filter, fieldTile, step); });
                return runTiledChain(image, image, filter.get(), filter.get(), plan.side, plan.imageMargin, &tiles);
            },
            GpuImageNeeds::pixels);
    }

    // A pass count of 0 or less is planned as one pass; the refusals do not test the count.
    int wholePasses(int passes) { return std::max(passes, 1); }
}

bool planGuidedSmoothing(int imageWidth, int imageHeight, int fieldWidth, int fieldHeight, float smoothLength,
                         float docScale, int passes, float stepScale, int glTextureLimit, SxGuidedSmoothingPlan& plan)
{
    // A false from here leaves the caller's plan untouched, while a later false leaves it partly
    // filled, so the plan may be used only after true.
    if (imageWidth < 1 || imageHeight < 1 || fieldWidth < 1 || fieldHeight < 1 || glTextureLimit < 1
        || ! std::isfinite(smoothLength) || ! std::isfinite(docScale) || ! std::isfinite(stepScale))
        return false;

    plan = {};
    plan.fieldScaleX = (float) ((double) fieldWidth / (double) imageWidth);
    plan.fieldScaleY = (float) ((double) fieldHeight / (double) imageHeight);

    // The classic margin covers two passes of a filter whose steps are image
    // texels; more passes, or steps counted in field pixels, reach further.
    const double scale = std::abs((double) docScale);
    // With length 8, scale 1 and two passes, classic and reach are both 16. A third pass lifts the
    // reach to 24, which then becomes the margin. A negative product gives a classic margin of 0,
    // so the reach decides.
    const double classic = std::max(0.0, std::trunc(2.0 * (double) smoothLength * (double) docScale));
    const double reach = std::ceil((double) wholePasses(passes) * std::max((double) smoothLength, 1.0) * scale
                                   * std::max((double) stepScale, 1.0));
    const double margin = std::max(classic, reach);
    // Compared as a double before the cast below, since a large length times a large scale could
    // exceed the range of int.
    if (margin > (double) glTextureLimit)
        return false;
    plan.imageMargin = (int) margin;

    // Carries the image margin over to one field axis. The classic margin is recomputed with the
    // field scale and truncated once, so length 8 at field scale 0.5 gives 8. A margin set by the
    // reach is rounded up, so 24 at field scale 0.3 gives 8 rather than 7 and the field tile does
    // not fall short.
    const auto fieldMargin = [&](float fieldScale)
    {
        if (margin == classic)
            return (int) std::max(0.0, std::trunc(2.0 * (double) smoothLength * (double) fieldScale * (double) docScale));
        return (int) std::ceil(margin * (double) fieldScale);
    };
    plan.fieldMarginX = fieldMargin(plan.fieldScaleX);
    plan.fieldMarginY = fieldMargin(plan.fieldScaleY);

    // The texture limit caps the starting side first: a limit of 1024 gives at most 972, before
    // the margin is taken into account.
    int side = fitTileSideToLimit(std::min(maxTileSide, (int) (0.95 * (double) glTextureLimit)), glTextureLimit,
                                  plan.imageMargin);
    // A field larger than the image can exceed the limit although the image tile fits. With field
    // scale 2, field margin 80 and limit 4096, side 2000 needs 4000 + 160 = 4160 texels, so the
    // loop below steps down to 1968, which needs exactly 4096. The sums are 64-bit because side
    // times scale can exceed int.
    const auto fieldFits = [&](int s)
    {
        const long long x = (long long) ((double) s * plan.fieldScaleX) + 2LL * plan.fieldMarginX;
        const long long y = (long long) ((double) s * plan.fieldScaleY) + 2LL * plan.fieldMarginY;
        return x <= glTextureLimit && y <= glTextureLimit;
    };
    while (side >= 1 && ! fieldFits(side))
        --side;
    if (side < 1)
        return false;

    plan.side = side;
    // These casts cannot overflow, as fieldFits has already held both products within the texture
    // limit. A strongly reduced field may give 0 here, which fieldAxis counts as 1.
    plan.fieldSideX = (int) ((double) side * plan.fieldScaleX);
    plan.fieldSideY = (int) ((double) side * plan.fieldScaleY);
    return true;
}

juce::String anisotropicSmoothRefusal(const SxImageRgbaBytes& orientationField, float smoothLength, float docScale,
                                      int passes)
{
    return guidedSmoothingRefusal(anisotropicName, orientationField, smoothLength, docScale, passes);
}

juce::String edgeFlowRefusal(const SxImageRgbaBytes& orientationField, float smoothLength, int passes, float docScale)
{
    // The shared helper takes scale before passes, the reverse of this function's order; swapped
    // numbers would convert silently.
    return guidedSmoothingRefusal(edgeFlowName, orientationField, smoothLength, docScale, passes);
}

juce::String edgeFlowEdgeAwareRefusal(const SxImageRgbaBytes& orientationField, const SxImageAlphaByte& edgeMask,
                                      float smoothLength, float sigma, float docScale, int passes)
{
    // Tested before the shared settings, so when both are bad the message names sigma and the
    // mask.
    if (! std::isfinite(sigma) || ! edgeMask.isValid())
        return "edge-aware edge flow refused: sigma " + juce::String(sigma) + ", edge mask "
               + juce::String(edgeMask.width) + " x " + juce::String(edgeMask.height);
    return guidedSmoothingRefusal(edgeAwareName, orientationField, smoothLength, docScale, passes);
}

bool applyAnisotropicSmoothGpu(SxImageRgbaBytes& image, const SxImageRgbaBytes& orientationField,
                               float smoothLength, float docScale, int passes)
{
    return runGuided<GPUImageAnisotropicSmooth>(
        image, orientationField, smoothLength, docScale, passes, 1.0f, anisotropicName,
        anisotropicSmoothRefusal(orientationField, smoothLength, docScale, passes),
        [&](GPUImageAnisotropicSmooth& filter)
        {
            // Set up once with the whole field; the per-tile callback then only swaps guideImage,
            // so length, scale and pass count are not set again.
            if (! filter.initWithOrientation(const_cast<SxImageRgbaBytes*>(&orientationField), smoothLength, docScale))
                return false;
            filter.setPassCount(passes);
            return true;
        },
        [&](GPUImageAnisotropicSmooth& filter, SxImageRgbaBytes& fieldTile, const SxTileStep&)
        {
            filter.guideImage = &fieldTile;
            return true;
        });
}

bool applyEdgeFlowGpu(SxImageRgbaBytes& image, const SxImageRgbaBytes& orientationField, float smoothLength,
                      int passes, float docScale)
{
    return runGuided<GPUImageEdgeFlow>(
        image, orientationField, smoothLength, docScale, passes, 1.0f, edgeFlowName,
        edgeFlowRefusal(orientationField, smoothLength, passes, docScale),
        [&](GPUImageEdgeFlow& filter)
        {
            return filter.initWithOrientation(const_cast<SxImageRgbaBytes*>(&orientationField), smoothLength,
                                              passes, docScale);
        },
        [&](GPUImageEdgeFlow& filter, SxImageRgbaBytes& fieldTile, const SxTileStep&)
        {
            filter.guideImage = &fieldTile;
            return true;
        });
}

bool applyEdgeFlowEdgeAwareGpu(SxImageRgbaBytes& image, const SxImageRgbaBytes& orientationField,
                               const SxImageAlphaByte& edgeMask, float smoothLength, float sigma, float docScale,
                               int passes)
{
    // Its steps are field pixels: over a smaller field each reaches further in the image.
    const double smallerScale = std::min((double) orientationField.width / std::max(image.width, 1),
                                         (double) orientationField.height / std::max(image.height, 1));
    // A field 500 pixels wide under an image of 1000 has scale 0.5, so one field step spans two
    // image pixels and the margin doubles. The guard matters because this runs before the refusal
    // is acted on, when the field may still have width or height 0.
    const float stepScale = smallerScale > 0.0 ? (float) std::max(1.0, 1.0 / smallerScale) : 1.0f;

    // Declared outside runGuided so that it outlives both the callback and the filter that
    // receives its pointer.
    SxOwned<SxImageAlphaByte> maskTile;
    return runGuided<GPUImageEdgeFlowEdgeAware>(
        image, orientationField, smoothLength, docScale, passes, stepScale, edgeAwareName,
        edgeFlowEdgeAwareRefusal(orientationField, edgeMask, smoothLength, sigma, docScale, passes),
        [&](GPUImageEdgeFlowEdgeAware&) { return true; },
        [&](GPUImageEdgeFlowEdgeAware& filter, SxImageRgbaBytes& fieldTile, const SxTileStep& step)
        {
            // The mask under the tile's read rectangle; where it does not reach, 0.
            const SxRect& r = step.readRect;
            const int w = (int) r.right - (int) r.left + 1, h = (int) r.bottom - (int) r.top + 1;
            maskTile.reset(new SxImageAlphaByte(w, h));
            if (! maskTile->isValid())
                return false;
            // Cleared first because the copy below may cover only part of the tile. For a mask 600
            // wide, a tile reading columns 500 to 999 copies 500 to 599 and keeps 0 in the rest; a
            // tile starting at 700 copies nothing.
            std::fill(maskTile->pixels, maskTile->pixels + (size_t) w * (size_t) h, (uint8_t) 0);
            SxRect from(r.left, r.top, std::min(r.right, (float) (edgeMask.width - 1)),
                        std::min(r.bottom, (float) (edgeMask.height - 1)));
            if (from.left <= from.right && from.top <= from.bottom)
                maskTile->copyRectFrom(edgeMask, from, SxPoint(0.0f, 0.0f));
            // This filter takes field and mask together at initialisation, so it is set up anew
            // for each tile and the once-only callback does nothing.
            if (! filter.initWithOrientation(&fieldTile, maskTile.get(), smoothLength, sigma, docScale))
                return false;
            filter.setPassCount(passes);
            return true;
        });
}

bool primeSharedGLContext()
{
    if (! makeSharedGLContextCurrent())
        return false;
    // Released only after a successful make-current, so the two calls stay paired.
    releaseSharedGLContext();
    return true;
}
