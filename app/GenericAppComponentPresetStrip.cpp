#include "GenericAppComponent.h"

#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "ui/panels/PresetManager.h"

// --- Preset strip ---

std::unique_ptr<juce::Component> GenericAppComponent::createPresetStrip()
{
    auto strip = std::make_unique<PresetManager>();
    strip->callback = this;
    // The list is 128 high whatever the strip's height; the layout places
    // the strip and the children follow their expressions.
    strip->setSize(getWidth(), 155);
    strip->refresh();
    return strip;
}

PresetManager* GenericAppComponent::getPresetManager() const
{
    for (auto* child : getChildren())
        if (auto* strip = dynamic_cast<PresetManager*>(child))
            return strip;
    return nullptr;
}

void GenericAppComponent::presetDeleted(const juce::File&)
{
    stopPresetThumbnailThread();
    presetCalls.presetThumbnails.start(1000);
}

void GenericAppComponent::randomizeEffect()
{
    if (layerStack == nullptr)
        return;

    if (usesLayersPanel())
    {
        const auto selected = layerStack->getSelectedLayers();
        if (selected.size() != 1 || selected.getFirst() == nullptr)
            return;
        selected.getFirst()->randomize();
    }
    else
    {
        auto* effect = layerStack->firstEffectLayer();
        if (effect == nullptr)
            return;
        effect->randomize();
    }
    stackChanged(true, nullptr);
    pushUndoState();
}

void GenericAppComponent::effectChosen(int effectIndex)
{
    stopPresetThumbnailThread();
    switchEffect(effectIndex, true);
    pushUndoState();
    presetCalls.presetThumbnails.start(2000);
}

void GenericAppComponent::restorePresetStripState()
{
    auto* strip = getPresetManager();
    if (strip == nullptr)
        return;
    auto* settings = getMainSettings();
    const bool opened = settings == nullptr || settings->getBoolValue("PresetManagerOpened", true);
    if (opened && strip->getY() >= getHeight())
    {
        juce::TextButton upArrow("upArrowButton");
        strip->buttonClicked(&upArrow);
    }
}
