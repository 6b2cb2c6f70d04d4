/*
 * Keeps undo history as whole settings snapshots, not single edits. pushUndoState records the
 * current state, while undo and redo step through the history and pass the snapshot reached to
 * restoreUndoSnapshot. Saving and restoring both branch on usesLayersPanel, holding either the
 * full stack or the first effect with its class key, so the two must be changed together.
 */
#include "GenericAppComponent.h"

#include "layers/Layer.h"
#include "layers/LayerManager.h"

// --- Undo history ---

namespace
{
    // Such a snapshot arises when pushUndoState finds no stack or effect to save; restoring it is
    // skipped.
    bool holdsNothing(SxPropertySet snapshot)
    {
        return snapshot.getAllProperties().size() == 0 && snapshot.getNumChildren() == 0 && snapshot.getNumImages() == 0;
    }
}

void GenericAppComponent::pushUndoState()
{
    if (getWorkingImage() == nullptr)
        return;

    SxPropertySet snapshot;
    if (layerStack != nullptr)
    {
        if (usesLayersPanel())
        {
            layerStack->saveToPropertySet(snapshot, false);
            if (layerStack->getSelectedLayers().size() == 1)
                snapshot.setInt("ActiveUndoLayer", layerStack->getSelectedIndex());
        }
        else if (auto* effect = layerStack->firstEffectLayer())
        {
            effect->saveSettings(snapshot, false);
            snapshot.setString("currentEffectName", effect->getClassKey());
        }
    }
    undoHistory.push(snapshot);

    if (auto* mainSettings = frameSettings.getMainSettings())
    {
        // The first push only raises the count from 0 to 1. The second finds 1 and clears
        // freshProject, as the first may just be the opening state.
        const int countBefore = mainSettings->getIntValue("freshProjectUndoCount", 0);
        mainSettings->setValue("freshProjectUndoCount", countBefore + 1);
        if (countBefore > 0)
            mainSettings->setValue("freshProject", juce::String());
    }
}

// The starting state is pushed at once so that the first edit has something to go back to.
void GenericAppComponent::resetUndoHistory()
{
    undoHistory.reset();
    pushUndoState();
}

void GenericAppComponent::undo()
{
    if (getWorkingImage() == nullptr)
        return;
    if (! undoHistory.stepBack())
        return;
    restoreUndoSnapshot(undoHistory.getCurrentSnapshot());
}

void GenericAppComponent::redo()
{
    if (getWorkingImage() == nullptr)
        return;
    if (! undoHistory.stepForward())
        return;
    restoreUndoSnapshot(undoHistory.getCurrentSnapshot());
}

void GenericAppComponent::restoreUndoSnapshot(const SxPropertySet& snapshot)
{
    if (holdsNothing(snapshot) || layerStack == nullptr)
        return;

    if (usesLayersPanel())
    {
        detachLayersBeforeReload();
        // Starts at 1, leaving out layer 0, and runs before the reload while the old layers are
        // still in the stack.
        for (int i = 1; i < layerStack->getNumLayers(); ++i)
            if (auto* layer = layerStack->getLayer(i))
                layer->releaseControls();
        layerStack->loadFromPropertySet(snapshot, this, false, true);
        refreshLayersPanel(true);
        if (auto* selected = layerStack->getSelectedLayer())
            showLayerControls(selected);
        return;
    }

    // A snapshot of an effect the current group no longer has goes to its
    // first effect.
    const auto effectName = snapshot.getValue("currentEffectName", juce::String());
    int effectIndex = 0;
    if (auto* group = getCurrentPresetCategory())
        for (int i = 0; i < group->effects.size(); ++i)
            if (auto* effect = group->effects[i]; effect != nullptr && effect->getClassKey() == effectName)
            {
                effectIndex = i;
                break;
            }

    // The switch comes first because the settings are loaded into whatever effect is then first in
    // the stack.
    switchEffect(effectIndex, false);
    if (auto* effect = layerStack->firstEffectLayer())
        effect->loadSettings(snapshot, false);
    requestRender();
}
