// Saving and loading a layer stack and layer presets.

#include "LayerManager.h"

#include "Layer.h"
#include "LayerFrame.h"
#include "LayerManagerCallback.h"
#include "LayerPersistence.h"
#include "LayerPrototypes.h"

#include "core/SxPropertySet.h"

namespace keys = LayerStackKeys;

namespace
{
    // The frame's largest number of layers above the base; -1 means none.
    int frameLayerLimit()
    {
        auto* frame = getRegisteredLayerFrame();
        // Without a registered frame the answer is -1, so stacks load without a limit.
        return frame != nullptr ? frame->getMaxLayerCount() : -1;
    }

    bool exceedsLimit(int layersAboveBase)
    {
        const int limit = frameLayerLimit();
        // The limit itself is still allowed: with 5, five layers pass and six do not. A limit of 0
        // allows none above the base.
        return limit >= 0 && layersAboveBase > limit;
    }

    // The stored layer entries whose class this process can create.
    juce::Array<int> findLoadableEntries(const SxPropertySet& set, int storedCount, int firstIndex)
    {
        // Unknown classes are sorted out here so that the limit check counts only layers that can
        // be created. The result holds stored indices, not positions: entries 1, 2 and 3 with an
        // unknown class at 2 give 1 and 3.
        juce::Array<int> loadable;
        for (int index : findStoredIndices(set, "ClassName", storedCount, firstIndex))
            if (isKnownLayerClass(set.getValue(keys::className(index), {})))
                loadable.add(index);
        return loadable;
    }

    void saveSubLayers(Layer& layer, SxPropertySet& set, int index)
    {
        // Written even when it is 0, so the entry states that the layer has no sub-layers.
        set.setInt(keys::subLayerCount(index), layer.subLayers.size());
        for (int j = 0; j < layer.subLayers.size(); ++j)
        {
            auto* subLayer = layer.subLayers.getUnchecked(j);
            SxPropertySet subSettings;
            subLayer->saveSettings(subSettings, false);
            set.setString(keys::subLayerClassName(index, j), getLayerClassKey(*subLayer));
            writeChildSetAsText(subSettings, set, keys::subLayerEffectDictionary(index, j));
        }
    }

    // Sub-layers are always stored as text; one without its text is dropped.
    void loadSubLayers(Layer& layer, const SxPropertySet& set, int index, LayerManager* manager,
                       LayerCallback* layerCallback)
    {
        const int storedCount = set.readInt(keys::subLayerCount(index), 0);
        for (int j : findStoredIndices(set, keys::subLayerPrefix(index), storedCount, 0))
        {
            auto* subLayer = createLayerByClassName(set.getValue(keys::subLayerClassName(index, j), {}));
            if (subLayer == nullptr)
                continue;

            // The links are set before loadSettings, so they are available while the settings are
            // read.
            subLayer->manager = manager;
            subLayer->layerCallback = layerCallback;
            subLayer->parent = &layer;

            const auto textKey = keys::subLayerEffectDictionary(index, j);
            if (! set.containsKey(textKey))
            {
                // The sub-layer has not been handed to its parent yet, so it has to be deleted
                // here.
                delete subLayer;
                continue;
            }

            subLayer->loadSettings(readChildSetFromText(set, textKey), false);
            subLayer->manager = manager;
            layer.addSubLayer(subLayer);
        }
    }
}

void LayerManager::saveToPropertySet(SxPropertySet& set, const bool& childSetForm)
{
    // The base is not counted, and an empty stack gives 0 instead of -1. Entries keep their stack
    // index: a base with two layers stores count 2 and entries 1 and 2.
    set.setInt(keys::layerCount, juce::jmax(0, layers.size() - 1));
    set.setInt(keys::selectedLayer, getSelectedIndex());

    for (int i = 1; i < layers.size(); ++i)
    {
        auto* layer = layers.getUnchecked(i);
        set.setString(keys::className(i), getLayerClassKey(*layer));

        SxPropertySet settings;
        layer->saveSettings(settings, childSetForm);
        // Loading has to use the same childSetForm, since it looks for the settings only in the
        // form it is told.
        if (childSetForm)
            set.addChild(settings, keys::effectDictionary(i));
        else
            writeChildSetAsText(settings, set, keys::effectDictionary(i));

        saveSubLayers(*layer, set, i);
    }
}

bool LayerManager::loadFromPropertySet(const SxPropertySet& set, LayerCallback* layerCallback,
                                       const bool& childSetForm, bool renderAfter)
{
    // The default of -1 can never equal getSelectedIndex(), which is 0 or more, so a set without a
    // stored selection rules out the fast path.
    const int storedSelection = set.readInt(keys::selectedLayer, -1);
    const int storedCount = juce::jmax(0, set.readInt(keys::layerCount, 0));

    // On this path the existing layers stay, and a render is requested regardless of renderAfter.
    if (tryReloadSingleLayer(set, storedSelection, storedCount, childSetForm))
        return true;

    // Everything is checked before the first layer goes.
    const auto entries = findLoadableEntries(set, storedCount, 1);
    // A refused load returns before any layer is removed, which is what keeps the stack unchanged.
    if (exceedsLimit(entries.size()))
        return false;

    while (layers.size() > 1)
    {
        auto* layer = layers.getLast();
        layers.removeLast();
        disposeOf(layer);
    }

    for (int e : entries)
    {
        auto* layer = createLayerByClassName(set.getValue(keys::className(e), {}));
        if (layer == nullptr)
            continue;

        layer->manager = this;
        layer->layerCallback = layerCallback;

        const auto settingsKey = keys::effectDictionary(e);
        const auto settings = childSetForm ? set.getChild(settingsKey) : readChildSetFromText(set, settingsKey);
        layer->loadSettings(settings, childSetForm);
        layer->manager = this;

        loadSubLayers(*layer, set, e, this, layerCallback);
        // Appending closes gaps left by skipped entries: stored entries 1 and 3 end up at
        // positions 1 and 2.
        appendLayer(layer);
    }

    // Runs only if no layer is selected by now, whether kept from before or brought in by the
    // loaded settings. With three layers, a stored 2 selects index 2, while 0 or 5 falls back to
    // the top layer.
    if (getSelectedLayer() == nullptr && layers.size() >= 2)
    {
        const bool storedFits = storedSelection > 0 && storedSelection < layers.size();
        selectLayer(storedFits ? layers.getUnchecked(storedSelection) : layers.getLast(), true);
    }

    if (renderAfter)
        requestRender(nullptr);
    return true;
}

bool LayerManager::tryReloadSingleLayer(const SxPropertySet& set, int storedSelection, int storedCount,
                                        const bool& childSetForm)
{
    // The stored count excludes the base, so a count of 3 needs a stack of four layers. Any
    // difference in shape or selection sends the caller on to the full reload.
    if (! childSetForm || storedCount != layers.size() - 1 || storedSelection != getSelectedIndex())
        return false;

    const int active = set.readInt(keys::activeUndoLayer, -1);
    if (active < 0 || active >= layers.size())
        return false;

    // Classes are compared position by position because settings are loaded into the existing
    // object, which must be of the class that saved them.
    for (int i = 1; i <= storedCount; ++i)
        if (set.getValue(keys::className(i), {}) != getLayerClassKey(*layers.getUnchecked(i)))
            return false;

    // The base layer has no stored entry, so it reloads from an empty set.
    layers.getUnchecked(active)->loadSettings(set.getChild(keys::effectDictionary(active)), childSetForm);

    if (callback != nullptr)
        callback->requestStackRender(true, nullptr);
    return true;
}

void LayerManager::saveLayerPreset(SxPropertySet& set)
{
    // Starts above the base and keeps stack order, but numbers entries from 0: selected layers at
    // 2 and 4 become entries 0 and 1. Selected sub-layers are not picked on their own; they go
    // along with their parent.
    juce::Array<Layer*> written;
    for (int i = 1; i < layers.size(); ++i)
    {
        auto* layer = layers.getUnchecked(i);
        if (layer->isSelected() && layer->includeInLayerPreset)
            written.add(layer);
    }

    // The count is that of the entries written, so that readers and the limit
    // check see what the preset really holds.
    set.setInt(keys::layerCount, written.size());

    for (int k = 0; k < written.size(); ++k)
    {
        auto* layer = written.getUnchecked(k);
        set.setString(keys::className(k), getLayerClassKey(*layer));

        SxPropertySet settings;
        // Presets store settings as text, the form loadLayerPreset reads back.
        layer->saveSettings(settings, false);
        writeChildSetAsText(settings, set, keys::effectDictionary(k));

        saveSubLayers(*layer, set, k);
    }
}

// Adds to the stack instead of replacing it, so existing layers stay below the new ones.
bool LayerManager::loadLayerPreset(const SxPropertySet& set, LayerCallback* layerCallback)
{
    const int storedCount = juce::jmax(0, set.readInt(keys::layerCount, 0));
    const auto entries = findLoadableEntries(set, storedCount, 0);

    // Existing layers count too: two above the base plus three preset entries make five, which a
    // limit of 4 refuses before anything is created.
    if (exceedsLimit(juce::jmax(0, layers.size() - 1) + entries.size()))
        return false;

    for (int k : entries)
    {
        auto* layer = createLayerByClassName(set.getValue(keys::className(k), {}));
        if (layer == nullptr)
            continue;

        layer->manager = this;
        layer->layerCallback = layerCallback;

        // Without its settings text the layer keeps the settings it was made with.
        const auto settingsKey = keys::effectDictionary(k);
        // Sub-layers are read only along with the settings text.
        if (set.containsKey(settingsKey))
        {
            layer->loadSettings(readChildSetFromText(set, settingsKey), false);
            layer->manager = this;
            loadSubLayers(*layer, set, k, this, layerCallback);
        }

        appendLayer(layer);
    }

    // The top layer is selected even if the preset added nothing; with only the base present, the
    // selection is left alone.
    if (layers.size() >= 2)
        selectLayer(layers.getLast(), true);
    requestRender(nullptr);
    return true;
}
