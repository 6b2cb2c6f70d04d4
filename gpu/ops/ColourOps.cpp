/*
 * Two colour adjustments that redraw an image in place through one tiled filter. Saturation,
 * contrast and gamma need nothing but the pixel itself. Local contrast first makes a shrunken,
 * blurred copy of the image, and ReferenceTiles then hands the filter the piece of that copy that
 * lies under the tile being drawn. Both pass a refusal text and a lambda to runGpuImageOperation,
 * and the lambda relies on the settings that the refusal has already checked.
 */
#include "gpu/ops/ColourOps.h"

#include "core/SxImageRgbaBytes.h"
#include "core/SxUtilities.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/filters/GPUImageContrast.h"
#include "gpu/filters/GPUImageSaturateContrastGamma.h"
#include "gpu/ops/BlurOps.h"
#include "gpu/ops/ResizeOps.h"
#include "gpu/ops/TileRunner.h"
#include "gpu/ops/GpuOpScope.h"
#include "gpu/ops/TiledFilterChain.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
    using OwnedRaster = SxOwned<SxImageRgbaBytes>;

    // Used for the reference's size, for its tile side and in the blur radius, so the three must
    // change together. A tile side of 2000 goes with 250 in the reference.
    constexpr float referenceFactor = 0.125f;

    // Hands the contrast filter the part of the reference under each tile.
    class ReferenceTiles : public SxTileInputs
    {
    public:
        ReferenceTiles(const SxImageRgbaBytes& r, int side, GPUImageContrast& f) : reference(r), referenceSide(side), filter(f) {}

        bool prepareTile(const SxTileStep& step) override
        {
            // The size passed here is far larger than the reference, so it is the intersect below
            // that limits the rect to real pixels.
            SxRect rect = computeTileRect(SxPoint(1.0e9f, 1.0e9f), referenceSide, step.column, step.row);
            rect.intersect(SxRect::forImage(reference.width, reference.height));
            // Right and bottom are the last pixels inside the rect, hence the + 1: left 0 and
            // right 249 make a width of 250.
            const int w = (int) rect.right - (int) rect.left + 1, h = (int) rect.bottom - (int) rect.top + 1;
            // A tile that covers the whole reference can lend its pixels directly, which saves a
            // copy.
            if (w == reference.width && h == reference.height)
            {
                filter.setSecondImage(reference.getPixels(), w, h);
                return true;
            }
            // The copy is held in a member because the filter is given a bare pointer to its
            // pixels; it has to last until finishTile.
            tile.reset(new SxImageRgbaBytes(w, h));
            if (! tile->isValid())
            {
                logGpuFailure("local contrast: no memory for a reference tile");
                return false;
            }
            tile->blitRect(reference, rect, SxPoint(0.0f, 0.0f));
            filter.setSecondImage(tile->getPixels(), w, h);
            return true;
        }

        void finishTile() override
        {
            // The filter lets go of the pointer before the memory behind it is freed.
            filter.setSecondImage(nullptr, 0, 0);
            tile.reset();
        }

    private:
        const SxImageRgbaBytes& reference;
        const int referenceSide;
        GPUImageContrast& filter;
        OwnedRaster tile;
    };
}

bool applySaturateContrastGammaGpu(SxImageRgbaBytes& image, float saturation, float contrast, float gamma,
                                   const float* lumaWeights)
{
    return runGpuImageOperation(
        image, saturateContrastGammaRefusal(saturation, contrast, gamma, lumaWeights),
        [&]
        {
            // Per pixel, so the tiles may be as large as the GL limit.
            const int side = std::min(maxTileSide, queryMaxTextureSize());
            OwnedGpuNode<GPUImageSaturateContrastGamma> filter(new GPUImageSaturateContrastGamma());
            filter->useProgramCache = true;
            if (! filter->initialize())
                return false;
            // The weights are indexed without a null test here, since the refusal above has
            // already turned a null pointer away.
            filter->setLumaWeights(lumaWeights[0], lumaWeights[1], lumaWeights[2], lumaWeights[3]);
            filter->setSaturation(saturation);
            filter->setContrast(contrast);
            filter->setGamma(gamma);
            return runTiledChain(image, image, filter.get(), filter.get(), side, 0, nullptr);
        });
}

// Turns an image size and radius into the reference's size and blur. For 4000 x 3000 and radius 40
// the reference is 500 x 375 and the blur radius 40 x 0.125 x 2.5 = 12.5. A radius above 1.0e6 is
// refused too, and the plan is reset first, so a refusal leaves it at its defaults.
bool planLocalContrast(int width, int height, float radius, SxLocalContrastPlan& plan)
{
    plan = SxLocalContrastPlan();
    if (width < 1 || height < 1 || ! std::isfinite(radius) || radius < 0.0f || radius > 1.0e6f)
        return false;
    // Images under 8 pixels still get a reference of one pixel.
    plan.referenceWidth = std::max(1, (int) ((float) width * referenceFactor));
    plan.referenceHeight = std::max(1, (int) ((float) height * referenceFactor));
    plan.blurRadius = radius * referenceFactor * 2.5f;
    return true;
}

juce::String localContrastRefusal(const SxImageRgbaBytes& image, float radius, float intensity)
{
    SxLocalContrastPlan plan;
    // The size is raised to at least 1, so an empty image is not refused for its size and only the
    // radius and intensity decide.
    if (std::isfinite(intensity) && planLocalContrast(std::max(image.width, 1), std::max(image.height, 1), radius, plan))
        return {};
    return "local contrast refused: radius " + juce::String(radius) + ", intensity " + juce::String(intensity);
}

bool applyLocalContrastGpu(SxImageRgbaBytes& image, float radius, float intensity)
{
    return runGpuImageOperation(
        image, localContrastRefusal(image, radius, intensity),
        [&]
        {
            SxLocalContrastPlan plan;
            if (! planLocalContrast(image.width, image.height, radius, plan))
                return false;
            // The shrinking and blurring happen on a clone, so the image still has its original
            // pixels when the tiles are drawn.
            OwnedRaster reference(image.clone());
            // The order matters: the null test guards the calls after it, and the blur comes after
            // the resize because its radius is measured in reference pixels.
            if (reference == nullptr || ! reference->isValid()
                || ! resizeImageGpu(*reference, SxPoint((float) plan.referenceWidth, (float) plan.referenceHeight), GpuResizeType::linear)
                || ! gaussianBlurGpu(*reference, plan.blurRadius, false))
                return false;

            const int wanted = getCachedCpuCount() < 2 ? 1000 : maxTileSide;
            const int side = std::min(wanted, computeTileSide(queryMaxTextureSize(), maxTileSide, 0));
            // The reference is cut with the same columns and rows as the image, at an eighth of
            // the side: 2000 gives 250, 1000 gives 125. The minimum of 1 keeps a tiny tile from
            // getting an empty piece.
            const int referenceSide = std::max(1, (int) ((float) side * referenceFactor));

            OwnedGpuNode<GPUImageContrast> filter(new GPUImageContrast());
            filter->useProgramCache = true;
            if (! filter->initialize())
                return false;
            filter->setIntensity(intensity);
            // Keeps references to the raster and the filter, so it is declared after both and goes
            // before them.
            ReferenceTiles references(*reference, referenceSide, *filter);
            return runTiledChain(image, image, filter.get(), filter.get(), side, 0, &references);
        },
        GpuImageNeeds::pixels);
}
