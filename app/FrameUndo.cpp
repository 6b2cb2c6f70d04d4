/*
 * Records the state of the document as property sets and puts an earlier or later one back.
 * pushUndoState writes either the whole layer stack or the single effect's settings, and
 * restoreUndoSnapshot reads the same form, so the two must change together. The history's current
 * entry stands for the present state, so a push belongs after a change, and undo and redo move
 * first and then restore the entry they land on.
 */
#include "FrameUndo.h"

#include "GenericAppComponent.h"

#include "core/SxPropertySet.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"

namespace
{
    bool holdsNothing(SxPropertySet snapshot)
    {
        return snapshot.getAllProperties().size() == 0 && snapshot.getNumChildren() == 0 && snapshot.getNumImages() == 0;
    }
}

FrameUndo::FrameUndo(GenericAppComponent& owner) : frame(owner) {}

FrameUndo::~FrameUndo() = default;

void FrameUndo::pushUndoState()
{
    if (frame.getWorkingImage() == nullptr)
        return;

    SxPropertySet snapshot;
    if (frame.getLayerStack() != nullptr)
    {
        if (frame.usesLayersPanel())
        {
            frame.getLayerStack()->saveToPropertySet(snapshot, false);
            // The index is stored only for a single selection; with several layers selected, or
            // none, the snapshot has no such entry.
            if (frame.getLayerStack()->getSelectedLayers().size() == 1)
                snapshot.setInt("ActiveUndoLayer", frame.getLayerStack()->getSelectedIndex());
        }
        else if (auto* effect = frame.getLayerStack()->firstEffectLayer())
        {
            effect->saveSettings(snapshot, false);
            // The settings alone do not say which effect they belong to; restoreUndoSnapshot finds
            // the effect by this key.
            snapshot.setString("currentEffectName", effect->getClassKey());
        }
    }
    undoHistory.push(snapshot);

    if (auto* mainSettings = frame.getSettings().getMainSettings())
    {
        // The count before this push decides. From 0, the first push stores 1 and leaves
        // "freshProject" alone; the second finds 1, stores 2 and empties it.
        const int countBefore = SxPropertySet::readInt(*mainSettings, "freshProjectUndoCount", 0);
        mainSettings->setValue("freshProjectUndoCount", countBefore + 1);
        if (countBefore > 0)
            mainSettings->setValue("freshProject", juce::String());
    }
}

void FrameUndo::resetUndoHistory()
{
    undoHistory.reset();
    frame.pushUndoState();
}

void FrameUndo::undo()
{
    if (frame.getWorkingImage() == nullptr)
        return;
    if (! undoHistory.stepBack())
        return;
    restoreUndoSnapshot(undoHistory.getCurrentSnapshot());
}

void FrameUndo::redo()
{
    if (frame.getWorkingImage() == nullptr)
        return;
    if (! undoHistory.stepForward())
        return;
    restoreUndoSnapshot(undoHistory.getCurrentSnapshot());
}

void FrameUndo::restoreUndoSnapshot(const SxPropertySet& snapshot)
{
    if (holdsNothing(snapshot) || frame.getLayerStack() == nullptr)
        return;

    if (frame.usesLayersPanel())
    {
        // The panel and the layers from index 1 up let go before the load, which may replace the
        // layers they refer to. The panel is refreshed only once the stack is loaded, and the
        // controls shown are those of the layer selected by then.
        frame.getLayersPanel().detachLayersBeforeReload();
        for (int i = 1; i < frame.getLayerStack()->getNumLayers(); ++i)
            if (auto* layer = frame.getLayerStack()->getLayer(i))
                layer->releaseControls();
        frame.getLayerStack()->loadFromPropertySet(snapshot, &frame, false, true);
        frame.getLayersPanel().refreshLayersPanel(true);
        if (auto* selected = frame.getLayerStack()->getSelectedLayer())
            frame.showLayerControls(selected);
        return;
    }

    // A snapshot of an effect the current group no longer has goes to its
    // first effect.
    const auto effectName = snapshot.getValue("currentEffectName", juce::String());
    int effectIndex = 0;
    if (auto* group = frame.getEffectGroups().getCurrentPresetCategory())
        for (int i = 0; i < group->effects.size(); ++i)
            if (auto* effect = group->effects[i]; effect != nullptr && effect->getClassKey() == effectName)
            {
                effectIndex = i;
                break;
            }

    // The switch comes first, because the settings are loaded into whichever effect layer the
    // stack holds afterwards; the other order would give them to the outgoing effect.
    frame.switchEffect(effectIndex, false);
    if (auto* effect = frame.getLayerStack()->firstEffectLayer())
        effect->loadSettings(snapshot, false);
    frame.requestRender();
}
