/*
 * Connects the preset strip and the effect choice to the layer stack. Choosing or randomizing an
 * effect ends with an undo snapshot, so either can be undone as one step. Choosing an effect or
 * deleting a preset also stops the thumbnail worker first and schedules it again after a delay.
 */
#include "GenericAppComponent.h"

#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "ui/kit/SxTool.h"
#include "ui/panels/PresetManager.h"

// --- Preset strip ---

std::unique_ptr<juce::Component> GenericAppComponent::createPresetStrip()
{
    return presetStripPart.create(usesPresetCategories(), showsProjectsCategory());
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
        // The target must be unambiguous: with no layer or several layers selected, nothing
        // changes and no undo step is added.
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

void GenericAppComponent::restorePresetStripState() { presetStripPart.restoreOpenState(getMainSettings()); }

void GenericAppComponent::updateCurrentToolCursor()
{
    if (currentTool != nullptr)
        currentTool->updateCursor();
}
