/*
 * Passes its borrowed image up unchanged and lends the render context a mask of the same size,
 * which the layer owns and reuses until the image size changes.
 */
#include "StaticImageLayer.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

StaticImageLayer::~StaticImageLayer() = default;

Layer* StaticImageLayer::createInstance() { return new StaticImageLayer(); }

juce::String StaticImageLayer::getClassKey() const { return "StaticImageLayer"; }

SxImageRgbaBytes* StaticImageLayer::renderIfNeeded(LayerRenderContext& context)
{
    dirty = false;
    if (image == nullptr || ! image->isValid())
        return nullptr;

    if (regionMask == nullptr || regionMask->width != image->width || regionMask->height != image->height)
        regionMask.reset(new SxImageAlphaByte(image->width, image->height));

    // An unset or null region means the whole image; others are clipped to it before the fill.
    SxRect region = context.region;
    if (region == SxRect::emptyStart || region.isNull())
        region = SxRect::forImage(image->width, image->height);
    else
        region.intersect(SxRect::forImage(image->width, image->height));
    regionMask->fillRect(region, 0);

    context.coverageMask = regionMask.get();
    return image;
}
