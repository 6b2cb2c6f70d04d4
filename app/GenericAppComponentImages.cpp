#include "GenericAppComponent.h"
#include "GenericAppDocument.h"
#include "StaticImageLayer.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "layers/LayerManager.h"

// --- Opening, rendering and saving images: shared pieces ---
// The open, render, save and batch roads live in GenericAppComponentOpen.cpp,
// GenericAppComponentRender.cpp, GenericAppComponentSave.cpp and
// GenericAppComponentBatch.cpp.

StaticImageLayer* GenericAppComponent::findBaseLayer() const
{
    if (layerStack == nullptr || layerStack->getNumLayers() == 0)
        return nullptr;
    return dynamic_cast<StaticImageLayer*>(layerStack->getLayer(0));
}

void GenericAppComponent::loadHostSettingsPreset()
{
    if (hostSettingsPath.isNotEmpty())
        presetChosen(juce::File(hostSettingsPath));
}

void GenericAppComponent::fitImageAgain()
{
    if (auto* document = getDocument())
        document->fitInWindow(false);
}
