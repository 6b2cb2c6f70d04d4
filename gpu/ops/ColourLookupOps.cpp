/*
 * Recolours an image in place with a single GPU filter run over it tile by tile. The refusal text
 * is worked out first and handed to runGpuImageOperation together with the lambda that builds the
 * filter, gives it the lookup image and draws, so a caller can ask for the same refusal beforehand
 * without starting any GPU work.
 */
#include "gpu/ops/ColourLookupOps.h"

#include "core/SxImageRgbaBytes.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/filters/GPUImageColourLookupFilter.h"
#include "gpu/ops/GpuOpScope.h"
#include "gpu/ops/SxFilterChain.h"
#include "gpu/ops/TiledFilterChain.h"

#include <cmath>

juce::String colourLookupRefusal(const SxImageRgbaBytes& lookupImage, float strength)
{
    if (std::isfinite(strength) && lookupImage.isValid() && lookupImage.width == GPUImageColourLookupFilter::lookupSide
        && lookupImage.height == GPUImageColourLookupFilter::lookupSide)
        return {};
    return "colour lookup refused: lookup image " + juce::String(lookupImage.width) + " x "
           + juce::String(lookupImage.height) + " (512 x 512 wanted), strength " + juce::String(strength);
}

bool applyColourLookupGpu(SxImageRgbaBytes& image, const SxImageRgbaBytes& lookupImage, float strength)
{
    return runGpuImageOperation(
        image, colourLookupRefusal(lookupImage, strength),
        [&]
        {
            OwnedGpuNode<GPUImageColourLookupFilter> lookup(new GPUImageColourLookupFilter());
            // Both steps must succeed before a tile is drawn, and the lookup image is set here
            // once for all tiles.
            if (! lookup->initialize() || ! lookup->setLookupImage(lookupImage))
                return false;
            lookup->setStrength(strength);
            // The filter is passed twice because it is both the first and the last node of the
            // chain.
            return runTiledFilterChain(image, SxLinkedFilters(lookup.get(), lookup.get()), maxTileSide);
        },
        GpuImageNeeds::pixels);
}
