#pragma once

#include "layers/LayerCallback.h"
#include "layers/LayerManagerCallback.h"

// What a private stack rendering preset previews asks of its owner: the
// small copy of the working image (as working and source image) and the
// render scale. Render requests and everything else are ignored, so the
// frame is never called from the renderer's thread.
class PresetRenderingLayerCallback : public LayerCallback, public LayerManagerCallback
{
public:
    PresetRenderingLayerCallback(float renderScale, SxImageRgbaBytes* previewImage)
        : scale(renderScale), image(previewImage)
    {
    }

    // LayerCallback
    SxImageRgbaBytes* getWorkingImage() override { return image; }
    SxImageRgbaBytes* getSourceImage() override { return image; }

    // LayerManagerCallback
    void requestStackRender(bool, const SxRect*) override {}
    void stackChanged(bool, const SxRect*) override {}
    float getRenderScale() override { return scale; }

    float scale = 1.0f;
    SxImageRgbaBytes* image = nullptr;   // not owned
};
