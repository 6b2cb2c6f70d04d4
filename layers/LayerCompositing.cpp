// Layer::composite: the image below copied into the destination within the
// render region, then the layer's output blended over it by compositeMode.

#include "Layer.h"
#include "imaging/blend/SxBlendModes.h"

#include "core/SxImageRgbaBytes.h"

namespace
{
    bool holdsPixels(const SxImageRgbaBytes* image) noexcept
    {
        return image != nullptr && image->isValid();
    }
}

void Layer::composite(const LayerRenderContext& context, SxImageRgbaBytes* top, SxImageRgbaBytes* destination)
{
    SxImageRgbaBytes* below = context.imageBelow;
    if (! holdsPixels(top) || ! holdsPixels(destination) || ! holdsPixels(below))
        return;

    // The region clipped to the top image; none means the whole top image. A
    // region that misses the top image copies nothing and limits the region
    // modes to nothing (intersect alone would collapse it onto an edge).
    const SxRect topBounds = SxRect::forImage(top->width, top->height);
    const bool regionMissesTop = ! context.region.isNull() && ! context.region.overlaps(topBounds);
    SxRect region = context.region;
    region.intersect(topBounds);

    if (! regionMissesTop)
        destination->copyRectFrom(*below, region, SxPoint(region.left, region.top));

    switch (compositeMode)
    {
        case compositeModeNormal:
            if (! regionMissesTop)
                destination->compositeOver(*top, region);
            break;
        case compositeModeDarken:      blendDarken(*destination, *destination, *top); break;
        case compositeModeMultiply:
            if (! regionMissesTop)
                blendMultiply(*destination, *destination, *top, &region);
            break;
        case compositeModeColorBurn:   blendColorBurn(*destination, *destination, *top); break;
        case compositeModeLighten:     blendLighten(*destination, *destination, *top, 1.0f); break;
        case compositeModeScreen:      blendScreen(*destination, *destination, *top); break;
        case compositeModeColorDodge:  blendColorDodge(*destination, *destination, *top); break;
        case compositeModeOverlay:
            if (! regionMissesTop)
                blendOverlay(*destination, *destination, *top, &region);
            break;
        case compositeModeSoftLight:
            if (! regionMissesTop)
                blendSoftLight(*destination, *destination, *top, &region);
            break;
        case compositeModeHardLight:   blendHardLight(*destination, *destination, *top); break;
        case compositeModeLinearLight: blendLinearLight(*destination, *destination, *top); break;
        case compositeModeVividLight:  // blends nothing: the layer contributes nothing
        default:                       // unknown modes likewise
            break;
    }
}
