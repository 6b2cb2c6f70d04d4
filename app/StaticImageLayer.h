#pragma once

#include "core/SxImageAlphaByte.h"
#include "layers/Layer.h"

// The base of the frame's stack: shows an image it does not own (the working
// image, or the source image during a full-size render) and hands it up as
// its output without copying. Its region mask, made on the first render at
// the image's size, is cleared over the render's region and passed up in the
// render context.
class StaticImageLayer : public Layer
{
public:
    StaticImageLayer() = default;
    ~StaticImageLayer() override;

    Layer* createInstance() override;
    SxImageRgbaBytes* renderIfNeeded(LayerRenderContext& context) override;
    juce::String getClassKey() const override;

    void setImage(SxImageRgbaBytes* newImage) noexcept { image = newImage; }
    SxImageRgbaBytes* getImage() const noexcept { return image; }
    SxImageAlphaByte* getRegionMask() const noexcept { return regionMask.get(); }

private:
    SxImageRgbaBytes* image = nullptr; // not owned
    SxOwned<SxImageAlphaByte> regionMask;
};
