#pragma once

#include "Layer.h"

// The kind of layer that can live in another layer's sub-layer list. Its
// operations come after those of Layer; the parent's forwarding hooks
// (subLayersSecondHook and the two visible-sub-layer hooks) call the second
// to fourth of them. What they do is the sub-layer class's business.
class SubLayer : public Layer
{
public:
    Layer* createInstance() override { return new SubLayer(); }
    juce::String getClassKey() const override { return "SubLayer"; }

    // Called after the sub-layer was added and after its visibility changed.
    virtual void subLayerChanged() {}
    virtual void subLayerSecondHook(SxImageRgbaBytes* first, SxImageRgbaBytes* second)
    {
        (void) first; (void) second;
    }
    virtual void subLayerThirdHook(const LayerRenderContext& context, SxImageRgbaBytes* source,
                                   SxImageRgbaBytes* destination, const SxRect& region, bool flag)
    {
        (void) context; (void) source; (void) destination; (void) region; (void) flag;
    }
    virtual void subLayerFourthHook(const LayerRenderContext& context, SxImageRgbaBytes* source,
                                    SxImageRgbaBytes* destination, SxImageAlphaByte* mask,
                                    const SxRect& region, bool flag)
    {
        (void) context; (void) source; (void) destination; (void) mask; (void) region; (void) flag;
    }
};
